// The curses path of the view, for terminals that do not speak ANSI with
// UTF-8: cells of the video buffer drawn into curses' screen, all of them
// or those that changed since the last paint, each colour pair made once.
#pragma once
#include "host/terminal/cell_painter.h"

namespace bp {

class curses_painter final : public cell_painter {
public:
    // colours: how many the terminal has; utf8: glyphs as Unicode, else
    // narrow stand-ins and the line-drawing set.
    void start(int colours, bool utf8) {
        colours_ = colours;
        utf8_ = utf8;
    }
    void forget() override { full_ = true; }
    // Rows top .. top + rows - 1 of the screen are shown, from the
    // terminal's first row; a change forgets the terminal.
    void clip(int rows, int top);
    // Into curses' screen, then curses' refresh sends it through curses'
    // own output: out is not used.
    void paint(const frame& f, byte_sink& out) override;

private:
    void draw_cells(const screen_array& now);
    void draw_cell(int row, int col, const texel_struct& t);
    int pair_for(int fg, int bg);

    int colours_ = 0;
    bool utf8_ = true;
    bool full_ = true;
    int rows_ = screen_rows, top_ = 0;
    short pairs_[16 * 16] = {};
    int next_pair_ = 1;
    screen_array shown_{};
};

}  // namespace bp

// The bytes that bring a terminal from the screen it shows to the next one,
// and no more: only changed cells, one colour code where the colour
// changes, unchanged cells rewritten only where that is shorter than a
// cursor move, and no attribute reset at the end. For terminals that speak
// the ANSI cursor and colour sequences (the view checks its terminal's
// description before it uses this); without UTF-8 only for the last screen,
// in narrow stand-ins. No heap, so that the last screen can be painted from
// a signal handler.
#pragma once
#include <string>

#include "host/terminal/cell_painter.h"

namespace bp {

// Bytes of the shortest cursor move the writer knows from one place to
// another (0-based; from_col -1 when the place is not known).
int cursor_move_bytes(int from_row, int from_col, int row, int col);

class screen_writer final : public cell_painter {
public:
    // colours: how many the terminal has; last_cell: whether writing the
    // bottom-right cell is safe (it would scroll a terminal that wraps at
    // once); utf8: glyphs as UTF-8, else narrow stand-ins.
    screen_writer(int colours, bool last_cell, bool utf8 = true)
        : colours_(colours), last_cell_(last_cell), utf8_(utf8) {}

    void forget() override { known_ = false; }
    // The update, the cursor shown or hidden, the bell.
    void paint(const frame& f, byte_sink& out) override;
    // The terminal was told elsewhere whether to show the cursor.
    void cursor_told(bool shown) { cursor_shown_ = shown; }

    // Appends to out what turns the terminal's screen into now, the cursor
    // then at (cur_row, cur_col), 0-based; with the marks of the cells that
    // still hold what they were given with (underline, italic, ...).
    void update(const screen_array& now, int cur_row, int cur_col, byte_sink& out,
                const marks_array* marks = nullptr);
    void update(const screen_array& now, int cur_row, int cur_col, std::string& out,
                const marks_array* marks = nullptr);
    // The cells only, the cursor left where the last one put it.
    void draw(const screen_array& now, byte_sink& out, const marks_array* marks = nullptr);
    // Plain attributes and the cursor at (row, col) by its absolute place:
    // what the next program on the terminal expects.
    void leave(int row, int col, byte_sink& out);
    // Only rows top .. top + rows - 1 and the first cols columns of the
    // screen fit the terminal, shown from its first row: nothing beyond them
    // is written (it would wrap or scroll). A change forgets the terminal.
    void clip(int rows, int cols, int top = 0);

private:
    struct style {
        int fg = -1, bg = -1;
        bool bold = false, reverse = false;
        unsigned char marks = 0;
        bool operator==(const style&) const = default;
    };
    style style_of(unsigned char attr, unsigned char marks) const;
    unsigned char marks_at(int row, int col, const texel_struct& t) const;
    void draw_row(const screen_array& now, int row, byte_sink& out);
    void put_cell(const texel_struct& t, unsigned char marks, byte_sink& out);
    void put_glyph(unsigned char ch, byte_sink& out) const;
    void move_to(int row, int col, byte_sink& out);
    void set_style(const style& s, byte_sink& out);
    int move_cost(int row, int col) const;
    int nearest_shown_row(int row) const;  // where a cursor outside the rows shown goes

    int colours_;
    bool last_cell_;
    bool utf8_;
    int rows_ = screen_rows, cols_ = screen_cols;
    int top_ = 0;  // the screen row on the terminal's first row
    bool known_ = false;
    bool cursor_shown_ = true;
    screen_array shown_{};
    unsigned char shown_marks_[screen_rows][screen_cols] = {};
    const marks_array* marks_ = nullptr;  // during an update
    int row_ = -1, col_ = -1;  // the terminal's cursor; -1: not known
    style pen_;                // the terminal's current attributes
    bool pen_known_ = false;
};

}  // namespace bp

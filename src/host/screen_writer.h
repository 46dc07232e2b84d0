// The bytes that bring a terminal from the screen it shows to the next one,
// and no more: only changed cells, one colour code where the colour
// changes, unchanged cells rewritten only where that is shorter than a
// cursor move, and no attribute reset at the end. For terminals that speak
// the ANSI cursor and colour sequences with UTF-8 (the view checks its
// terminal's description before it uses this).
#pragma once
#include <string>

#include "host/cell_marks.h"
#include "pc/video.h"

namespace bp {

// Bytes of the shortest cursor move the writer knows from one place to
// another (0-based; from_col -1 when the place is not known).
int cursor_move_bytes(int from_row, int from_col, int row, int col);

class screen_writer {
public:
    // colours: how many the terminal has; last_cell: whether writing the
    // bottom-right cell is safe (it would scroll a terminal that wraps at
    // once).
    screen_writer(int colours, bool last_cell) : colours_(colours), last_cell_(last_cell) {}

    // The terminal's screen and state are unknown (first draw, a resize,
    // after a child or another writer): the next update clears and draws
    // every cell.
    void forget() { known_ = false; }

    // Appends to out what turns the terminal's screen into now, the cursor
    // then at (cur_row, cur_col), 0-based; with the marks of the cells that
    // still hold what they were given with (underline, italic, ...).
    void update(const screen_array& now, int cur_row, int cur_col, std::string& out,
                const marks_array* marks = nullptr);

private:
    struct style {
        int fg = -1, bg = -1;
        bool bold = false, reverse = false;
        unsigned char marks = 0;
        bool operator==(const style&) const = default;
    };
    style style_of(unsigned char attr, unsigned char marks) const;
    unsigned char marks_at(int row, int col, const texel_struct& t) const;
    void draw_row(const screen_array& now, int row, std::string& out);
    void put_cell(const texel_struct& t, unsigned char marks, std::string& out);
    void move_to(int row, int col, std::string& out);
    void set_style(const style& s, std::string& out);
    int move_cost(int row, int col) const;

    int colours_;
    bool last_cell_;
    bool known_ = false;
    screen_array shown_{};
    unsigned char shown_marks_[screen_rows][screen_cols] = {};
    const marks_array* marks_ = nullptr;  // during an update
    int row_ = -1, col_ = -1;  // the terminal's cursor; -1: not known
    style pen_;                // the terminal's current attributes
    bool pen_known_ = false;
};

}  // namespace bp

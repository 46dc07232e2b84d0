// What a child's terminal shows beyond the PC's attribute byte (underline,
// italic, strike-through, blink), carried beside the video buffer for the
// terminal view. A cell's marks hold for as long as the cell still holds
// what the child put there: once the shell draws over it, they are gone.
#pragma once
#include "pc/video.h"

namespace bp {

enum : unsigned char { mark_underline = 1, mark_italic = 2, mark_strike = 4, mark_blink = 8 };

struct marked_cell {
    texel_struct cell;  // what the child put there
    unsigned char marks;
};
using marks_array = marked_cell[screen_rows][screen_cols];

// Written by the child console, read by the terminal view.
extern marks_array cell_marks;

// The marks of a cell that now holds `now`.
inline unsigned char marks_of(const marks_array& marks, int row, int col, const texel_struct& now) {
    const marked_cell& m = marks[row][col];
    return m.marks && m.cell == now ? m.marks : 0;
}

}  // namespace bp

// The last screen painted whole, for the moments the terminal is given back
// (the end, a stop, a fatal signal).
#pragma once
#include "host/terminal/raw_writer.h"
#include "pc/video.h"

namespace bp {

// Repaints the whole screen through a screen writer that knows nothing of
// the terminal (forget, then update), with whole-screen scrolling first and
// plain attributes last: the terminal keeps the last screen whatever the
// curses library did on its way out. A terminal of fewer than 25 rows gets
// the screen's last rows, as many as it has, the columns that fit; the
// cursor is left at (cur_col, cur_row) of the screen, 0-based. No heap.
void paint_screen(raw_writer& out, const screen_array& screen, int colours, bool utf8,
                  int term_rows, int term_cols, int cur_col, int cur_row);

}  // namespace bp

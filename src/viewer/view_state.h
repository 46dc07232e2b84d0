// What the viewer shows, shared by its keys, its drawing and its search.
#pragma once

namespace bp {

constexpr int view_rows = 23;   // rows 2 to 24 of the screen
constexpr int hex_width = 16;   // bytes a row of the hex view
constexpr int column_step = 20; // Left and Right move the text by this

extern bool view_hex;             // the hex view, else the text
extern long view_top;             // first byte shown: a line start, or a multiple of 16
extern long view_rows_at[view_rows + 1];  // text: each row's line start; the last is past them
extern int view_left;             // text: first column shown
extern long match_at;             // the last match found, -1 for none
extern int match_len;             // its bytes

// The rows of the text view from view_top on.
void fill_rows();

}  // namespace bp

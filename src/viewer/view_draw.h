// The viewer's screen: a title row with the file's name and place, the
// text or the hex rows, and the key bar of the viewer's keys.
#pragma once

namespace bp {

// Draws the whole screen for the file shown as name.
void draw_view(const char* name);
// The column at which the byte end of the line that starts at start is shown
// (tabs expanded, a character of several bytes one cell); row 0 only counts,
// a row of the text is drawn.
int line_cells(int row, long start, long end);

}  // namespace bp

// The viewer's screen: a title row with the file's name and place, the
// text or the hex rows, and the key bar of the viewer's keys.
#pragma once

namespace bp {

// Draws the whole screen for the file shown as name.
void draw_view(const char* name);

}  // namespace bp

// Clicks in the boxes: the buttons of a dialog and the Y/N of a question.
// A click anywhere else, inside the box or outside it, answers nothing.
#pragma once
#include "pc/mouse.h"

namespace bp {

// Whether a left click falls on the width cells from column col of row row
// of the open pop-up window (window coordinates, as gotoxy takes them).
bool clicked_in_window(const mouse_event& ev, int col, int row, int width);
// The answer to a Y/N question, typed or clicked: 'y' or 'n' for the
// letters of a "(Y/N)" shown on the screen, otherwise the typed key's
// character (0 for a key without one).
int yes_no_key();

}  // namespace bp

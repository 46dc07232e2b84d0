// The mouse in the panel: what a click, a right click, a double click or
// the wheel does to the listing, and a click on the key bar as its key.
#pragma once
#include "pc/mouse.h"
#include "shell/loop_locals.h"

namespace bp {

// The entry shown at the cell (x, y), or -1 where none is.
int entry_at(int x, int y);
// Acts on the mouse act; gives the key it stands for (a key-bar label,
// Enter for a double click) for the key table, else 0.
int panel_mouse(loop_locals& L, const mouse_event& ev);

}  // namespace bp

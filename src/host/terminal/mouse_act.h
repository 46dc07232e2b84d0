// A terminal's mouse report as the shell's mouse act (pc/mouse.h): presses
// of the left and right buttons and the wheel's turns, on the PC's screen.
#pragma once
#include "host/terminal/key_decoder.h"
#include "pc/mouse.h"

namespace bp {

// False for what the shell has no use for (releases, moves, the middle
// button, a cell beyond the 80 x 25 screen).
bool mouse_act(const mouse_report& m, mouse_event& ev);

}  // namespace bp

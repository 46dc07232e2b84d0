// A child's colours as the PC's: the emulator's 16 indexed colours are the
// PC's own in another order; the rest of the 256 and direct colours become
// the nearest of the PC's palette.
#pragma once
#include <vterm.h>

namespace bp {

// The PC colour (0-15) nearest to an RGB value.
int nearest_pc_colour(int r, int g, int b);

// The PC colour of an emulator colour; default_colour for the default one.
int pc_colour(const VTermState* state, VTermColor c, int default_colour);

}  // namespace bp

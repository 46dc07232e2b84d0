// A child's colours as the PC's: the emulator's 16 indexed colours are the
// PC's own in another order; the other 240 of the 256 are xterm's (its
// 6 x 6 x 6 cube and grey ramp), and they and direct colours become the
// PC colour that looks nearest.
#pragma once
#include <vterm.h>

namespace bp {

struct rgb_value {
    int r, g, b;
};

// Colour 16 to 255 of xterm's 256 as RGB.
rgb_value xterm_colour(int index);

// The PC colour (0-15) that looks nearest to an RGB value: the least
// difference in CIE L*a*b* (sRGB, daylight), not in RGB, whose distances the
// eye does not see alike.
int nearest_pc_colour(int r, int g, int b);

// The PC colour of an emulator colour that is not a default one.
int pc_colour(VTermColor c);

}  // namespace bp

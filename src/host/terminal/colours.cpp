#include "host/terminal/colours.h"

namespace bp {

int terminal_colour(int pc_colour) {
    static const int order[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    // The table swaps the red and blue bits and the bright bit is added back: 9 gives 4 + 8 = 12.
    return order[pc_colour & 7] + (pc_colour & 8);
}

cell_style style_for(unsigned char attr, int colours) {
    int fg = attr & 0x0F, bg = (attr >> 4) & (colours >= 16 ? 0x0F : 0x07);
    cell_style s;
    if (colours < 8) {
        // The shell's blue ground is the terminal's own; other backgrounds
        // (the cursor bar's green, the windows' grey) are reverse video,
        // and the marks' yellow is underlined, so that the bar and a marked
        // entry never look the same.
        s.bold = fg & 8;
        s.reverse = bg != 0 && bg != 1;
        s.underline = fg == 0x0E;
        return s;
    }
    s.bg = terminal_colour(bg);
    s.fg = terminal_colour(colours >= 16 ? fg : fg & 7);
    s.bold = colours < 16 && (fg & 8);
    return s;
}

}  // namespace bp

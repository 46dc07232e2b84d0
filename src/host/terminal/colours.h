// How a PC attribute looks on a terminal: its colours in the terminal's
// numbering, or bold and reverse where the terminal has too few colours.
#pragma once

namespace bp {

// Terminal (ANSI/curses) colour number of a PC colour 0..15: the PC counts
// blue-green-red, terminals red-green-blue; bright colours are 8..15.
int terminal_colour(int pc_colour);

// The SGR codes that select a terminal colour 0..15 as foreground and as
// background (30-37 and 90-97; 40-47 and 100-107).
inline int sgr_foreground(int colour) { return colour >= 8 ? 90 + colour - 8 : 30 + colour; }
inline int sgr_background(int colour) { return colour >= 8 ? 100 + colour - 8 : 40 + colour; }

// Colours and brightness for one attribute on a terminal with this many
// colours. The attribute's top bit is a bright background, as on a PC with
// blinking switched off, where the terminal has 16 colours; below that the
// background is its dark colour, and a bright foreground is its dark colour
// in bold.
struct cell_style {
    int fg = 7, bg = 0;
    bool bold = false;
    bool reverse = false;  // terminals without colour: a coloured background
    bool underline = false;  // terminals without colour: a yellow foreground (the marks)
};
cell_style style_for(unsigned char attr, int colours);

}  // namespace bp

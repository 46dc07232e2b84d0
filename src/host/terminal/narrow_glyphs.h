// What a code page 866 byte shows as on a terminal that cannot show
// Unicode: an ASCII stand-in or a line-drawing character.
#pragma once

namespace bp {

// What a byte shows as where the terminal cannot show Unicode: an ASCII
// stand-in, or (acs) the terminal's line-drawing character named by its
// VT100 letter ('q' a line, 'l' a corner, ...). Double lines become single.
struct narrow_glyph {
    char ch;
    bool acs;
};
narrow_glyph narrow_glyph_for(unsigned char b);
// The ASCII look of a line-drawing letter, for output without ACS.
char acs_ascii(char acs_letter);

}  // namespace bp

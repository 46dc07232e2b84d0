// The code page 866 byte that shows a character a child wrote: its own
// byte where code page 866 has it, else the byte of the nearest glyph it
// has (a base letter for an accented one, a plain dash for a typographic
// one, a line for a heavy or rounded line), and '?' only where nothing is
// near.
#pragma once
#include <cstdint>

namespace bp {

// c with the first combining mark that follows it in its cell (0: none),
// which may make a letter code page 866 has whole (И and a breve: Й).
unsigned char nearest_cp866(char32_t c, char32_t mark = 0);

}  // namespace bp

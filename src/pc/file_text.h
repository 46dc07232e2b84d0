// How the machine's text files spell their characters. On DOS a text is
// code page 866, byte for byte; on the host it is UTF-8, and a character
// shows as the nearest glyph code page 866 has.
#pragma once

namespace bp {

// The character that begins at text[0] (n > 0 bytes there): the code page
// 866 byte that shows it, in shown, and the bytes it takes (1 at least; a
// combining mark that follows goes with it). A byte that begins no
// character of the spelling shows as itself.
int file_char(const unsigned char* text, int n, unsigned char* shown);
// The bytes a code page 866 character is spelled with in such a file, in
// out (4 bytes at most); their number, 0 where the spelling has none.
int file_spelling(unsigned char c, unsigned char* out);

}  // namespace bp

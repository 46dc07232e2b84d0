// Code page 866 on the host: the Unicode character the text adapter shows
// for each byte, and host text (UTF-8) to and from code page 866.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "pc/cp866.h"

namespace bp {

// Glyph shown for each byte (0x00 shows as a blank, as on the adapter).
extern const std::array<char32_t, 256> cp866_glyph;

// Host text (UTF-8) to code page 866; false when a character has no byte.
bool utf8_to_cp866(std::string_view in, std::string& out);
// Code page 866 to UTF-8, every byte through the glyph table but the control
// range, which passes as itself.
std::string cp866_to_utf8(std::string_view in);
// The UTF-8 bytes of c in out, their number returned; no heap, so that
// signal handlers can use it.
std::size_t utf8_encode(char32_t c, char out[4]);
// Appends the UTF-8 form of one character.
void append_utf8(std::string& out, char32_t c);

}  // namespace bp

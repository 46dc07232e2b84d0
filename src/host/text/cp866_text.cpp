/*
 * Bytes become characters through one 256-entry table, joined from the control pictures, ASCII,
 * the sign at 127 and cp866_high. cp866_to_utf8 reads it and writes through append_utf8 and
 * utf8_encode. The way back does not use it: utf8_to_cp866 asks cp866_from_unicode for each
 * character.
 */
#include "host/text/cp866_text.h"

namespace bp {

namespace {
// The adapter's pictures for the control range.
constexpr char32_t low_glyphs[32] = {
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
};

constexpr std::array<char32_t, 256> make_glyphs() {
    std::array<char32_t, 256> g{};
    for (int i = 0; i < 32; ++i) g[i] = low_glyphs[i];
    for (int i = 32; i < 127; ++i) g[i] = static_cast<char32_t>(i);
    g[127] = U'⌂';
    for (int i = 0; i < 128; ++i) g[128 + i] = cp866_high[i];
    return g;
}
}  // namespace

const std::array<char32_t, 256> cp866_glyph = make_glyphs();

std::size_t utf8_encode(char32_t c, char out[4]) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    // U+2302 comes here: 0xE0 | 2, 0x80 | 0x0C and 0x80 | 0x02 give E2 8C 82.
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

void append_utf8(std::string& out, char32_t c) {
    char e[4];
    out.append(e, utf8_encode(c, e));
}

// in must not view out, which is cleared first; on false, out keeps the bytes before the failing
// character.
bool utf8_to_cp866(std::string_view in, std::string& out) {
    out.clear();
    std::size_t i = 0;
    while (i < in.size()) {
        int b = cp866_from_unicode(utf8_next(in, i));
        if (b < 0) return false;
        out += static_cast<char>(b);
    }
    return true;
}

std::string cp866_to_utf8(std::string_view in) {
    std::string out;
    // Line breaks and tabs stay themselves, but 127 comes out as U+2302.
    for (unsigned char b : in) append_utf8(out, b < 0x20 ? b : cp866_glyph[b]);
    return out;
}

}  // namespace bp

// Text files on the host are UTF-8: each character shows as the nearest
// code page 866 glyph, as a child's output does.
#include "pc/file_text.h"

#include <string_view>

#include "host/text/nearest_glyph.h"
#include "host/text/cp866_text.h"

namespace bp {

namespace {

bool combining(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

// A well-formed sequence; utf8_next says U+FFFD for a broken one, which
// the file may also hold as itself.
bool decoded(std::string_view s, std::size_t& i, char32_t& c) {
    std::size_t at = i;
    c = utf8_next(s, i);
    return c != U'\uFFFD' || s.substr(at, i - at) == "\xEF\xBF\xBD";
}

}  // namespace

int file_char(const unsigned char* text, int n, unsigned char* shown) {
    *shown = text[0];
    if (text[0] < 0x80) return 1;
    std::string_view s(reinterpret_cast<const char*>(text), static_cast<std::size_t>(n));
    std::size_t i = 0;
    char32_t c, mark = 0;
    // A byte that is no UTF-8 shows as the code page 866 byte it is: a file
    // written on DOS reads as it did there.
    if (!decoded(s, i, c)) return 1;
    for (;;) {
        std::size_t next = i;
        char32_t m;
        if (next >= s.size() || !decoded(s, next, m) || !combining(m)) break;
        if (!mark) mark = m;
        i = next;
    }
    *shown = nearest_cp866(c, mark);
    return static_cast<int>(i);
}

int file_spelling(unsigned char c, unsigned char* out) {
    if (c < 0x80) {
        out[0] = c;
        return 1;
    }
    char bytes[4];
    std::size_t n = utf8_encode(cp866_glyph[c], bytes);
    for (std::size_t k = 0; k < n; ++k) out[k] = static_cast<unsigned char>(bytes[k]);
    return static_cast<int>(n);
}

}  // namespace bp

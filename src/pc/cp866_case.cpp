// The two cases of the letters of code page 866, for searches that take
// either (the viewer's text, the panel's names).
#include "pc/cp866.h"

namespace bp {

unsigned char cp866_other_case(unsigned char c) {
    struct letters {
        unsigned char from, to, other;
    };
    static constexpr letters cases[] = {
        {'A', 'Z', 'a'}, {'a', 'z', 'A'}, {0x80, 0x8F, 0xA0}, {0xA0, 0xAF, 0x80},  // А..П
        {0x90, 0x9F, 0xE0}, {0xE0, 0xEF, 0x90},                                    // Р..Я
    };
    for (const letters& l : cases)
        if (c >= l.from && c <= l.to) return static_cast<unsigned char>(c - l.from + l.other);
    return c >= 0xF0 && c <= 0xF7 ? static_cast<unsigned char>(c ^ 1) : c;  // Ё Є Ї Ў
}

}  // namespace bp

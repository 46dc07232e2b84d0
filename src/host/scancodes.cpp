/*
 * Finds a character's key on a US keyboard by its place in the row strings, and builds BIOS key
 * codes from that.
 */
#include "host/scancodes.h"

namespace bp {

int us_scan_code(char c) {
    static const char* rows[] = {"`1234567890-=", "qwertyuiop[]", "asdfghjkl;'", "zxcvbnm,./"};
    static const char* shifted[] = {"~!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"", "ZXCVBNM<>?"};
    static const int first_scan[] = {0x29, 0x10, 0x1E, 0x2C};
    if (c == ' ') return 0x39;
    if (c == '\\' || c == '|') return 0x2B;
    // '1' is row 0, k 1, so 0x01 + 1 = 0x02; 'd' is row 2, k 2, so 0x1E + 2 = 0x20.
    for (int r = 0; r < 4; ++r)
        for (int k = 0; rows[r][k]; ++k)
            if (rows[r][k] == c || shifted[r][k] == c)
                return r == 0 ? (k == 0 ? 0x29 : 0x01 + k) : first_scan[r] + k;
    return 0;
}

std::uint16_t ascii_key(char c) {
    return static_cast<std::uint16_t>((us_scan_code(c) << 8) | static_cast<unsigned char>(c));
}

}  // namespace bp

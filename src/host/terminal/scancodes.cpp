/*
 * Finds a character by searching the layout tables, and derives its scan code from the row and
 * place where it stands.
 */
#include "host/terminal/scancodes.h"

namespace bp {

namespace {
// The US layout, row by row, plain and shifted.
const char* const rows[] = {"`1234567890-=", "qwertyuiop[]", "asdfghjkl;'", "zxcvbnm,./", "\\"};
const char* const shifted[] = {"~!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"", "ZXCVBNM<>?", "|"};
const int first_scan[] = {0x29, 0x10, 0x1E, 0x2C, 0x2B};
}  // namespace

char us_shifted(char c) {
    for (int r = 0; r < 5; ++r)
        for (int k = 0; rows[r][k]; ++k)
            if (rows[r][k] == c) return shifted[r][k];
    return c;
}

int us_scan_code(char c) {
    if (c == ' ') return 0x39;
    // Codes run on along a row: 'w' or 'W' at place 1 of the second row gives 0x10 + 1 = 0x11. In
    // the digit row the backquote stands apart, and '1' at place 1 gives 0x02.
    for (int r = 0; r < 5; ++r)
        for (int k = 0; rows[r][k]; ++k)
            if (rows[r][k] == c || shifted[r][k] == c)
                return r == 0 ? (k == 0 ? 0x29 : 0x01 + k) : first_scan[r] + k;
    return 0;
}

std::uint16_t ascii_key(char c) {
    return static_cast<std::uint16_t>((us_scan_code(c) << 8) | static_cast<unsigned char>(c));
}

}  // namespace bp

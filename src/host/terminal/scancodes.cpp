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

std::uint16_t keypad_key(char c) {
    // The keypad's keys by scan code, 37h and 47h to 53h; its '/' has the
    // scan code of the main key's, 35h, as the BIOS's function 00h gives it.
    static const char keys[] = "*789-456+1230.";
    static const unsigned char scans[] = {0x37, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0x53};
    for (int k = 0; keys[k]; ++k)
        if (keys[k] == c) return static_cast<std::uint16_t>((scans[k] << 8) | static_cast<unsigned char>(c));
    return ascii_key(c);
}

}  // namespace bp

#include "host/terminal/narrow_glyphs.h"

namespace bp {

namespace {
// Line-drawing letters for 0xB3 .. 0xDA, by the arms each character has.
constexpr char box_acs[] = "xuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl";
static_assert(sizeof box_acs - 1 == 0xDA - 0xB3 + 1);

// One letter each for А .. Я; the lower case letters follow the same way.
constexpr char cyrillic_ascii[] = "ABVGDEZZIJKLMNOPRSTUFHCCSS\"Y'EUA";
static_assert(sizeof cyrillic_ascii - 1 == 32);

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

narrow_glyph narrow_glyph_for(unsigned char b) {
    if (b >= 0x20 && b < 0x7F) return {static_cast<char>(b), false};
    if (b >= 0xB3 && b <= 0xDA) return {box_acs[b - 0xB3], true};
    if (b >= 0xB0 && b <= 0xB2) return {'a', true};  // shades: the checkerboard
    if (b >= 0xDB && b <= 0xDF) return {'0', true};  // blocks
    if (b >= 0x80 && b <= 0x9F) return {cyrillic_ascii[b - 0x80], false};
    if (b >= 0xA0 && b <= 0xAF) return {lower(cyrillic_ascii[b - 0xA0]), false};
    if (b >= 0xE0 && b <= 0xEF) return {lower(cyrillic_ascii[b - 0xE0 + 16]), false};
    switch (b) {
    case 0x00: case 0xFF: return {' ', false};
    case 0xF0: return {'E', false};
    case 0xF1: return {'e', false};
    case 0xF8: return {'f', true};  // degree
    case 0xF9: case 0xFA: return {'.', false};
    case 0xFB: return {'v', false};
    case 0xFC: return {'N', false};
    case 0xFE: return {'~', true};  // bullet
    default: return {'?', false};
    }
}

char acs_ascii(char acs_letter) {
    switch (acs_letter) {
    case 'q': return '-';
    case 'x': return '|';
    case 'a': case '0': return '#';
    case 'f': return 'o';
    case '~': return '*';
    default: return '+';
    }
}

}  // namespace bp

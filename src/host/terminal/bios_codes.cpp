// Which BIOS code a key gets: the named keys with their modifiers, and the
// characters typed plain, with Ctrl or with Alt, as the PC's keyboard
// gives them.
#include "host/terminal/bios_codes.h"

#include "host/terminal/key_decoder.h"
#include "host/terminal/scancodes.h"
#include "pc/cp866.h"
#include "pc/keys.h"

namespace bp {

namespace {

// The BIOS gives each named key a code of its own for plain, Shift, Ctrl
// and Alt (the grey keys give the plain code with Shift).
struct named_codes {
    std::uint16_t plain, shift, ctrl, alt;
};

constexpr named_codes named_table[] = {
    {bios_key::up, bios_key::up, 0x8D00, 0x9800}, {bios_key::down, bios_key::down, 0x9100, 0xA000},
    {bios_key::left, bios_key::left, 0x7300, 0x9B00}, {bios_key::right, bios_key::right, 0x7400, 0x9D00},
    {bios_key::home, bios_key::home, 0x7700, 0x9700}, {bios_key::end, bios_key::end, 0x7500, 0x9F00},
    {bios_key::pgup, bios_key::pgup, 0x8400, 0x9900}, {bios_key::pgdn, bios_key::pgdn, 0x7600, 0xA100},
    {bios_key::insert, bios_key::insert, 0x9200, 0xA200}, {0x5300, 0x5300, 0x9300, 0xA300},
    {bios_key::f1, 0x5400, 0x5E00, 0x6800}, {bios_key::f2, 0x5500, 0x5F00, 0x6900},
    {bios_key::f3, 0x5600, 0x6000, 0x6A00}, {bios_key::f4, 0x5700, 0x6100, 0x6B00},
    {bios_key::f5, 0x5800, 0x6200, 0x6C00}, {bios_key::f6, 0x5900, 0x6300, 0x6D00},
    {bios_key::f7, 0x5A00, 0x6400, 0x6E00}, {bios_key::f8, 0x5B00, 0x6500, 0x6F00},
    {bios_key::f9, 0x5C00, 0x6600, 0x7000}, {bios_key::f10, 0x5D00, 0x6700, 0x7100},
    {0x8500, 0x8700, 0x8900, 0x8B00}, {0x8600, 0x8800, 0x8A00, 0x8C00},
};

}  // namespace

std::uint16_t key_codes::named(named_key k, int mods) {
    const named_codes& c = named_table[k];
    if (mods & mod_ctrl) return c.ctrl;
    if (mods & mod_alt) return c.alt;
    if (mods & mod_shift) return c.shift;
    return c.plain;
}

namespace {

std::uint16_t ctrl_char_key(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return byte_key(static_cast<unsigned char>(c - 'A' + 1));
    switch (c) {
    case '2': case '@': return 0x0300;
    case ' ': return 0x3920;
    case '6': case '^': return 0x071E;
    case '-': case '_': return 0x0C1F;
    case '[': return 0x1A1B;
    case '\\': return 0x2B1C;
    case ']': return 0x1B1D;
    default: return 0;
    }
}

// Alt-1 .. Alt-0 stand for F1 .. F10 where the terminal keeps the F-keys.
std::uint16_t alt_char_key(char c) {
    if (c >= '1' && c <= '9') return named_table[k_f1 + (c - '1')].plain;
    if (c == '0') return named_table[k_f10].plain;
    if (c == '-') return 0x8200;
    if (c == '=') return 0x8300;
    if (c == ' ') return 0x3920;
    int scan = us_scan_code(c);
    return static_cast<std::uint16_t>(scan << 8);
}

}  // namespace

std::uint16_t byte_key(unsigned char b) {
    switch (b) {
    case 0x00: return 0x0300;
    case 0x08: return 0x0E08;  // the backspace key of many terminals (kbs=^H)
    case 0x09: return 0x0F09;
    case 0x0A: return 0x1C0A;  // Ctrl-J, which is also Ctrl-Enter
    case 0x0D: return bios_key::enter;
    case 0x1B: return bios_key::esc;
    case 0x1C: return 0x2B1C;
    case 0x1D: return 0x1B1D;
    case 0x1E: return 0x071E;
    case 0x1F: return 0x0C1F;
    case 0x7F: return 0x0E08;  // what the terminal's backspace key sends
    default: break;
    }
    if (b < 0x20) return static_cast<std::uint16_t>((us_scan_code(static_cast<char>('a' + b - 1)) << 8) | b);
    if (b < 0x7F) return ascii_key(static_cast<char>(b));
    return 0;
}

std::uint16_t modified_char_key(unsigned code, int mods) {
    switch (code) {
    case 13:  // Alt-Enter is Ctrl-Enter: terminals that send Ctrl-Enter as CR still send ESC CR for it
        return (mods & (mod_ctrl | mod_alt)) ? bios_key::ctrl_enter : bios_key::enter;
    case 27: return (mods & mod_alt) ? 0x0100 : bios_key::esc;
    case 9:
        if (mods & mod_ctrl) return 0x9400;
        if (mods & mod_alt) return 0xA500;
        return (mods & mod_shift) ? 0x0F00 : 0x0F09;
    case 8: case 127:
        if (mods & mod_ctrl) return 0x0E7F;
        return (mods & mod_alt) ? 0x0E00 : 0x0E08;
    default: break;
    }
    if (code >= 0x20 && code < 0x7F) {
        char c = static_cast<char>(code);
        if (mods & mod_ctrl) return ctrl_char_key(c);
        if (mods & mod_alt) return alt_char_key(c);
        return ascii_key((mods & mod_shift) ? us_shifted(c) : c);
    }
    if (code >= 0x80 && code <= 0x10FFFF && !(mods & (mod_ctrl | mod_alt))) {
        int b = cp866_from_unicode(static_cast<char32_t>(code));
        if (b >= 0x80) return static_cast<std::uint16_t>(b);  // a letter, no scan code
    }
    return 0;
}

}  // namespace bp

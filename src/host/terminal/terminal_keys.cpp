#include "host/terminal/terminal_keys.h"

#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include <string>

namespace bp {

namespace {

struct cap_key {
    const char* cap;
    named_key key;
    int mods;
};

// The plain keys and the Shift forms that have names of their own.
constexpr cap_key plain_caps[] = {
    {"kcuu1", k_up, 0},    {"kcud1", k_down, 0},  {"kcub1", k_left, 0},   {"kcuf1", k_right, 0},
    {"khome", k_home, 0},  {"kend", k_end, 0},    {"kich1", k_ins, 0},    {"kdch1", k_del, 0},
    {"kpp", k_pgup, 0},    {"knp", k_pgdn, 0},    {"kri", k_up, mod_shift}, {"kind", k_down, mod_shift},
    {"kLFT", k_left, mod_shift}, {"kRIT", k_right, mod_shift}, {"kHOM", k_home, mod_shift},
    {"kEND", k_end, mod_shift},  {"kIC", k_ins, mod_shift},    {"kDC", k_del, mod_shift},
    {"kNXT", k_pgdn, mod_shift}, {"kPRV", k_pgup, mod_shift},
};

// The extended names of the modified keys (kUP5 is Ctrl-Up): the digit is
// the modifier parameter of the CSI form, one more than the bits.
constexpr cap_key modified_bases[] = {
    {"kUP", k_up, 0},   {"kDN", k_down, 0},  {"kLFT", k_left, 0}, {"kRIT", k_right, 0}, {"kHOM", k_home, 0},
    {"kEND", k_end, 0}, {"kIC", k_ins, 0},   {"kDC", k_del, 0},   {"kNXT", k_pgdn, 0},  {"kPRV", k_pgup, 0},
};

std::string cap(const char* name) {
    char* s = ::tigetstr(name);
    if (!s || s == reinterpret_cast<char*>(-1)) return {};
    return s;
}

bool keeps_own_meaning(const std::string& s) {
    if (s.empty() || s == "\x1b") return true;
    auto b = static_cast<unsigned char>(s[0]);
    if (b >= 0x20 && b != 0x7F && !(b >= 0x80 && b < 0xA0)) return true;  // types a character
    return s == "\r" || s == "\n" || s == "\t";
}

void add(key_strings& to, const std::string& bytes, key_string::kind_t kind, named_key key = k_up, int mods = 0) {
    if (keeps_own_meaning(bytes)) return;
    for (const key_string& k : to)
        if (k.bytes == bytes) return;  // the first name of a string wins
    to.push_back({bytes, kind, key, mods});
}

// F13 and up are the modified F-keys, twelve to a modifier, as the
// descriptions of xterm and its kind number them (kf13 is Shift-F1).
void add_function_keys(key_strings& to) {
    static const int group_mods[] = {0, mod_shift, mod_ctrl, mod_ctrl | mod_shift, mod_alt, mod_alt | mod_shift};
    for (int n = 1; n <= 63; ++n) {
        std::string name = "kf" + std::to_string(n);
        int f = (n - 1) % 12;
        add(to, cap(name.c_str()), key_string::named, static_cast<named_key>(k_f1 + f), group_mods[(n - 1) / 12]);
    }
}

}  // namespace

key_strings terminal_key_strings(unsigned char erase) {
    key_strings out;
    add(out, cap("kbs"), key_string::backspace);
    if (erase && (erase < 0x20 || erase == 0x7F)) add(out, std::string(1, static_cast<char>(erase)), key_string::backspace);
    add(out, cap("kent"), key_string::keypad_enter);
    add(out, cap("kcbt"), key_string::shift_tab);
    for (const cap_key& c : plain_caps) add(out, cap(c.cap), key_string::named, c.key, c.mods);
    add_function_keys(out);
    for (const cap_key& c : modified_bases)
        for (int m = 2; m <= 8; ++m) {
            std::string name = c.cap + std::to_string(m);
            add(out, cap(name.c_str()), key_string::named, c.key, m - 1);
        }
    return out;
}

}  // namespace bp

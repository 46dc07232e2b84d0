// Every key string of real terminal descriptions decodes to the key its name
// says: the strings are taken from the terminfo entries themselves (the
// Debian ncurses-base and ncurses-term packages), one entry at a time, as
// the shell takes them for its TERM.
#include "host/terminal/terminal_keys.h"

#include <gtest/gtest.h>

#define NCURSES_NOMACROS 1
#include <curses.h>
#include <fcntl.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "host/terminal/key_decoder.h"
#include "pc/keys.h"

namespace bp {
namespace {

// The BIOS codes of the named keys: plain, Shift, Ctrl, Alt (Shift with a
// grey key gives its plain code).
struct bios_forms {
    std::uint16_t plain, ctrl, alt, shift = 0;
};

const std::map<std::string, bios_forms> editing_keys = {
    {"UP", {bios_key::up, 0x8D00, 0x9800}},        {"DN", {bios_key::down, 0x9100, 0xA000}},
    {"LFT", {bios_key::left, 0x7300, 0x9B00}},     {"RIT", {bios_key::right, 0x7400, 0x9D00}},
    {"HOM", {bios_key::home, 0x7700, 0x9700}},     {"END", {bios_key::end, 0x7500, 0x9F00}},
    {"PRV", {bios_key::pgup, 0x8400, 0x9900}},     {"NXT", {bios_key::pgdn, 0x7600, 0xA100}},
    {"IC", {bios_key::insert, 0x9200, 0xA200}},    {"DC", {0x5300, 0x9300, 0xA300}},
};

const bios_forms function_keys[12] = {
    {0x3B00, 0x5E00, 0x6800, 0x5400}, {0x3C00, 0x5F00, 0x6900, 0x5500}, {0x3D00, 0x6000, 0x6A00, 0x5600},
    {0x3E00, 0x6100, 0x6B00, 0x5700}, {0x3F00, 0x6200, 0x6C00, 0x5800}, {0x4000, 0x6300, 0x6D00, 0x5900},
    {0x4100, 0x6400, 0x6E00, 0x5A00}, {0x4200, 0x6500, 0x6F00, 0x5B00}, {0x4300, 0x6600, 0x7000, 0x5C00},
    {0x4400, 0x6700, 0x7100, 0x5D00}, {0x8500, 0x8900, 0x8B00, 0x8700}, {0x8600, 0x8A00, 0x8C00, 0x8800},
};

std::uint16_t with_mods(const bios_forms& f, int mods) {
    if (mods & mod_ctrl) return f.ctrl;
    if (mods & mod_alt) return f.alt;
    return (mods & mod_shift) && f.shift ? f.shift : f.plain;
}

// Every key capability the shell reads, with the BIOS code it must give.
std::map<std::string, std::uint16_t> expected_codes() {
    std::map<std::string, std::uint16_t> want = {
        {"kcuu1", bios_key::up},     {"kcud1", bios_key::down},  {"kcub1", bios_key::left},
        {"kcuf1", bios_key::right},  {"khome", bios_key::home},  {"kend", bios_key::end},
        {"kich1", bios_key::insert}, {"kdch1", 0x5300},          {"kpp", bios_key::pgup},
        {"knp", bios_key::pgdn},     {"kri", bios_key::up},      {"kind", bios_key::down},
        {"kent", bios_key::enter},   {"kbs", bios_key::backspace}, {"kcbt", 0x0F00},
    };
    for (const auto& [name, forms] : editing_keys) {
        want["k" + name] = forms.plain;  // Shift: the grey keys' plain code
        for (int m = 2; m <= 8; ++m) want["k" + name + std::to_string(m)] = with_mods(forms, m - 1);
    }
    const int group_mods[] = {0, mod_shift, mod_ctrl, mod_ctrl | mod_shift, mod_alt, mod_alt | mod_shift};
    for (int n = 1; n <= 63; ++n) want["kf" + std::to_string(n)] = with_mods(function_keys[(n - 1) % 12], group_mods[(n - 1) / 12]);
    return want;
}

std::string cap(const std::string& name) {
    char* s = ::tigetstr(name.c_str());
    return s && s != reinterpret_cast<char*>(-1) ? s : "";
}

std::vector<std::uint16_t> decoded(const key_strings& strings, const std::string& bytes) {
    key_decoder d;
    d.use_strings(&strings);
    key_queue q;
    d.feed(bytes.data(), bytes.size(), q);
    d.flush_pending(q);
    std::vector<std::uint16_t> out;
    for (const key_event& k : q) out.push_back(k.code);
    return out;
}

const char* const descriptions[] = {
    "xterm", "xterm-256color", "rxvt-unicode-256color", "st-256color", "linux", "screen", "screen-256color",
    "tmux-256color", "vt100", "vt220", "putty", "konsole", "gnome", "vte-256color", "kitty", "xterm-kitty",
    "alacritty", "foot", "mintty", "Eterm", "cygwin", "ansi", "cons25", "sun", "iterm2", "scoansi", "rxvt",
    "screen.xterm-256color", "wsvt25", "pcansi",
};

TEST(TerminalKeyStrings, EveryKeyStringOfRealDescriptionsDecodesToItsKey) {
    const auto want = expected_codes();
    int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(null_fd, 0);
    int entries = 0, cells = 0, shared = 0, built_in = 0;
    const key_strings none;
    std::string missing;
    for (const char* term : descriptions) {
        int err = 0;
        if (::setupterm(term, null_fd, &err) != OK) {
            missing += std::string(" ") + term;
            continue;
        }
        ++entries;
        key_strings strings = terminal_key_strings(0);
        // Which keys each string names: an entry may give two keys one
        // string (the Sun's Delete is DEL, as its Backspace is elsewhere).
        std::map<std::string, std::vector<std::uint16_t>> named;
        for (const auto& [name, code] : want)
            if (std::string s = cap(name); !s.empty()) named[s].push_back(code);
        std::string burst;
        std::vector<std::uint16_t> burst_want;
        for (const auto& [bytes, codes] : named) {
            auto b = static_cast<unsigned char>(bytes[0]);
            if ((b >= 0x20 && b < 0x7F) || bytes == "\r" || bytes == "\n" || bytes == "\t") continue;  // typed as text
            ++cells;
            shared += codes.size() > 1;
            std::vector<std::uint16_t> got = decoded(strings, bytes);
            bool right = got.size() == 1 && std::find(codes.begin(), codes.end(), got[0]) != codes.end();
            EXPECT_TRUE(right) << term << ": " << testing::PrintToString(bytes) << " gave "
                               << testing::PrintToString(got) << ", want one of " << testing::PrintToString(codes);
            // How far the built-in forms alone go, where TERM names another terminal.
            std::vector<std::uint16_t> alone = decoded(none, bytes);
            built_in += alone.size() == 1 && std::find(codes.begin(), codes.end(), alone[0]) != codes.end();
            if (right) {
                burst += bytes;
                burst_want.push_back(got[0]);
            }
        }
        // All of them in one read, as a burst of keys comes: each ends where it should.
        EXPECT_EQ(decoded(strings, burst), burst_want) << term;
        ::del_curterm(cur_term);
    }
    ::close(null_fd);
    std::printf("key strings of %d terminal descriptions: %d decoded right (%d shared by two keys), %d of them"
                " by the built-in forms alone; not installed:%s\n",
                entries, cells, shared, built_in, missing.empty() ? " none" : missing.c_str());
    EXPECT_GE(entries, 25) << "install ncurses-term (scripts/deps)";
}

// Strings that stand for text keep their meaning, whatever the entry says;
// the tty's erase character is Backspace, before a key the entry gives it.
TEST(TerminalKeyStrings, TextStaysTextAndTheEraseCharacterIsBackspace) {
    int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    int err = 0;
    ASSERT_EQ(::setupterm("sun", null_fd, &err), OK);  // kdch1 is DEL there, kbs ^H
    key_strings with_erase = terminal_key_strings(0x7F);
    key_strings without = terminal_key_strings(0);
    ::del_curterm(cur_term);
    ::close(null_fd);
    EXPECT_EQ(decoded(with_erase, "\x7f\x08"), (std::vector<std::uint16_t>{bios_key::backspace, bios_key::backspace}));
    EXPECT_EQ(decoded(without, "\x7f"), std::vector<std::uint16_t>{0x5300});
    for (const key_strings* s : {&with_erase, &without})
        for (const key_string& k : *s) {
            auto b = static_cast<unsigned char>(k.bytes[0]);
            EXPECT_FALSE(b >= 0x20 && b < 0x7F) << testing::PrintToString(k.bytes);
        }
}

}  // namespace
}  // namespace bp

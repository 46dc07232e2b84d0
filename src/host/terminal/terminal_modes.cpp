/*
 * Looks up strings in the terminal's description, joins them with constant escape sequences and
 * copies the results into the shared fixed arrays. The lookups read curses' current terminal, so
 * newterm or setupterm must have succeeded first.
 */
#include "host/terminal/terminal_modes.h"

#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "host/terminal/terminal_probe.h"

namespace bp::terminal_modes {

namespace {

constexpr char kitty_push[] = "\x1b[>1u", kitty_pop[] = "\x1b[<u";
constexpr char other_keys_on[] = "\x1b[>4;1m", other_keys_off[] = "\x1b[>4m";
constexpr char meta_esc_on[] = "\x1b[?1036s\x1b[?1036h", meta_esc_off[] = "\x1b[?1036r";
constexpr char meta_esc_again[] = "\x1b[?1036h";  // the terminal's own setting saved already
constexpr char paste_on[] = "\x1b[?2004h", paste_off[] = "\x1b[?2004l";

void join(char* to, std::size_t size, std::initializer_list<const char*> parts) {
    std::string all;
    for (const char* p : parts) all += p;
    // All or nothing: 127 bytes fit a 128-byte array with the closing null, 128 leave it empty,
    // since a sequence cut short would swallow the text sent after it.
    std::snprintf(to, size, "%s", all.size() < size ? all.c_str() : "");
}

std::string description_string(const char* cap) {
    char* s = ::tigetstr(cap);
    // Null (absent) and -1 (not a string capability) both become empty, so join adds nothing.
    return s && s != reinterpret_cast<char*>(-1) ? s : "";
}

}  // namespace

void make_terminal_modes() {
    std::string smkx = description_string("smkx"), rmkx = description_string("rmkx");
    join(keys_on, sizeof keys_on, {smkx.c_str(), kitty_push, other_keys_on, meta_esc_on, paste_on});
    join(keys_off, sizeof keys_off, {kitty_pop, other_keys_off, meta_esc_off, paste_off, rmkx.c_str()});
    // This pop matches the push in keys_on or keys_again, keeping kitty's stack level across
    // children.
    join(child_keys_on, sizeof child_keys_on, {kitty_pop, other_keys_off, paste_on});
    join(keys_again, sizeof keys_again, {smkx.c_str(), kitty_push, other_keys_on, meta_esc_again, paste_on});
    remember_sequence({"smcup"}, enter_sequence, sizeof enter_sequence, enter_sequence_len);
    remember_sequence({"rmcup", "sgr0", "cnorm"}, exit_sequence, sizeof exit_sequence, exit_sequence_len);
}

}  // namespace bp::terminal_modes

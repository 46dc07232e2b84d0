#include "host/terminal/terminal_probe.h"

// Keeps curses from defining its functions as macros, whose common names could rewrite other code.
#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "host/terminal/terminal_tty.h"

namespace bp {

namespace {

std::string cap_with(const char* name, int a, int b = -1) {
    char* c = ::tigetstr(name);
    // tigetstr gives null for an absent capability and -1 for a name that is no string capability;
    // both become an empty string.
    if (!c || c == reinterpret_cast<char*>(-1)) return {};
    const char* s = b < 0 ? ::tiparm(c, a) : ::tiparm(c, a, b);
    return s ? s : "";
}

// The description an unknown terminal type is run with: every terminal
// that is not dumb speaks ANSI, and most of them as xterm does (a new
// terminal over ssh, whose own description the host lacks).
constexpr const char* stand_ins[] = {"xterm-256color", "xterm", "ansi"};
std::string stand_in;

}  // namespace

const char* stand_in_description() { return stand_in.empty() ? nullptr : stand_in.c_str(); }

bool usable_terminal(std::string& why) {
    tty_fds t;
    if (!open_tty(t)) {
        why = "no terminal to run in";
        return false;
    }
    const char* term = std::getenv("TERM");
    int err = 0;
    bool known = term && *term && ::setupterm(nullptr, t.out, &err) == OK;
    stand_in.clear();
    if (!known && term && *term && std::strcmp(term, "dumb") != 0) {
        for (const char* name : stand_ins) {
            if (::setupterm(name, t.out, &err) != OK) continue;
            stand_in = name;
            known = true;
            break;
        }
    }
    if (t.own) ::close(t.out);
    if (!known) {
        why = term && *term ? std::string("the terminal type \"") + term + "\" is unknown (TERM)"
                            : std::string("TERM is not set: the terminal type is unknown");
        return false;
    }
    char* cup = ::tigetstr("cup");
    bool addressing = cup && cup != reinterpret_cast<char*>(-1);
    ::del_curterm(cur_term);
    if (!addressing) {
        why = std::string("the terminal \"") + term +
              "\" cannot move its cursor, and the screen needs that (TERM)";
        return false;
    }
    return true;
}

// Curses writes into a pipe and cannot ask it for the terminal's size; it
// takes LINES and COLUMNS instead, so those say the truth while it starts
// (and go back to what they were, as children inherit them).
::screen* start_curses(int tty, FILE* out, FILE* in) {
    int rows, cols;
    if (!query_size(tty, rows, cols)) return ::newterm(stand_in_description(), out, in);
    std::string old_lines, old_cols;
    const char* l = std::getenv("LINES");
    const char* c = std::getenv("COLUMNS");
    if (l) old_lines = l;
    if (c) old_cols = c;
    ::setenv("LINES", std::to_string(rows).c_str(), 1);
    ::setenv("COLUMNS", std::to_string(cols).c_str(), 1);
    ::screen* s = ::newterm(stand_in_description(), out, in);
    if (l) ::setenv("LINES", old_lines.c_str(), 1);
    else ::unsetenv("LINES");
    if (c) ::setenv("COLUMNS", old_cols.c_str(), 1);
    else ::unsetenv("COLUMNS");
    return s;
}

bool speaks_ansi(int colours) {
    // The parameters are 0-based and the ANSI sequence 1-based: row 4, column 9 must come out as
    // 5;10.
    if (cap_with("cup", 4, 9) != "\x1b[5;10H") return false;
    if (colours < 8) return true;
    return cap_with("setaf", 1) == "\x1b[31m" && cap_with("setab", 4) == "\x1b[44m" &&
           (colours < 16 || cap_with("setaf", 9) == "\x1b[91m");
}

void remember_sequence(std::initializer_list<const char*> caps, char* to, std::size_t size,
                       std::size_t& len) {
    len = 0;
    for (const char* cap : caps) {
        char* s = ::tigetstr(cap);
        if (!s || s == reinterpret_cast<char*>(-1)) continue;
        std::size_t n = std::strlen(s);
        // A capability that does not fit whole is left out, and the rest with it, so no sequence
        // is cut. The result has no terminating zero; len gives its length.
        if (len + n > size) break;
        std::memcpy(to + len, s, n);
        len += n;
    }
}

}  // namespace bp

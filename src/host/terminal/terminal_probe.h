// What the terminal's description says: whether the view can show its
// screen on it at all, whether it speaks the ANSI sequences of the view's
// own writer, the sequences curses sends on its way in and out, and curses
// started on it.
#pragma once
#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <string>

struct screen;

namespace bp {

// Refuses a terminal the view cannot show its screen on (no terminal, an
// unknown type, no cursor addressing), saying why; nothing of the terminal
// is taken.
bool usable_terminal(std::string& why);

// Curses on the terminal tty, writing to out and reading in; null for an
// unknown terminal type.
::screen* start_curses(int tty, FILE* out, FILE* in);

// Whether the terminal (curses started) moves the cursor and sets colours
// with the ANSI sequences the view's writer sends.
bool speaks_ansi(int colours);

// The capabilities caps, one after another, into to (at most size bytes).
void remember_sequence(std::initializer_list<const char*> caps, char* to, std::size_t size,
                       std::size_t& len);

}  // namespace bp

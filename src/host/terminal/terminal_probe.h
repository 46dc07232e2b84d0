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

// Refuses a terminal the view cannot show its screen on (no terminal, a
// dumb one, no cursor addressing), saying why; nothing of the terminal is
// taken.
bool usable_terminal(std::string& why);

// Where TERM names a type this host has no description of (and not a
// dumb terminal), the description usable_terminal chose to run it with
// instead (xterm's, else ANSI's); null where TERM's own serves.
const char* stand_in_description();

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

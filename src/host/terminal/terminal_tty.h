// The terminal device itself: which descriptors are the terminal, its
// modes while the view owns it, its size, and writing to it whole.
#pragma once
#include <termios.h>

#include <cstddef>

namespace bp {

// The controlling terminal (/dev/tty, then own is true and it is ours to
// close), or standard input and output when both are terminals. False when
// there is no terminal.
struct tty_fds {
    int in = -1, out = -1;
    bool own = false;
};
bool open_tty(tty_fds& t);

// Raw input: every key byte reaches the shell, none is taken by the line
// discipline (Ctrl-C, Ctrl-Z, Ctrl-O, Ctrl-S/Q, Ctrl-V). Output keeps its
// processing but without turning LF into CR LF, which curses relies on.
termios raw_modes(termios t);

// The terminal's size; false when it does not say.
bool query_size(int fd, int& rows, int& cols);

// All of it, through interruptions; stops where the terminal refuses.
// Heap-free, for the signal handlers.
void write_all(int fd, const char* p, std::size_t n);

}  // namespace bp

/*
 * Finds the terminal, derives raw modes from a copy of the given ones, and reads its size and
 * writes to it by plain system calls, with no state kept.
 */
#include "host/terminal/terminal_tty.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace bp {

bool open_tty(tty_fds& t) {
    int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty >= 0) {
        t = {tty, tty, true};
        return true;
    }
    if (::isatty(0) && ::isatty(1)) {
        t = {0, 1, false};
        return true;
    }
    return false;
}

termios raw_modes(termios t) {
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
    t.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    t.c_cflag |= CS8;
    // A blocking read waits for at least one byte, with no timer, so quiet never looks like end of
    // input.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
#ifdef VDISCARD
    t.c_cc[VDISCARD] = _POSIX_VDISABLE;
#endif
    return t;
}

bool query_size(int fd, int& rows, int& cols) {
    winsize ws{};
    // A size nobody has set reads as 0 by 0; rows and cols then keep the caller's values.
    if (::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
    rows = ws.ws_row;
    cols = ws.ws_col;
    return true;
}

void write_all(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        // A write may take only part: of 10 bytes with 4 taken, the next round sends the other 6.
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

}  // namespace bp

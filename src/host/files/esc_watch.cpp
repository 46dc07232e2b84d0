/*
 * Switches the terminal to unbuffered input without echo for an object's lifetime and polls it for
 * Esc, which stays remembered once seen.
 */
#include "host/files/esc_watch.h"

#include <unistd.h>

#include <cstring>

namespace bp {

esc_watch::esc_watch() {
    if (!::isatty(0) || ::tcgetattr(0, &saved_) != 0) return;
    termios t = saved_;
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    // With both at zero, read returns at once, with 0 when nothing was typed.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    active_ = ::tcsetattr(0, TCSANOW, &t) == 0;
}

esc_watch::~esc_watch() {
    if (active_) ::tcsetattr(0, TCSANOW, &saved_);
}

bool esc_watch::pressed() {
    char buf[64];
    ssize_t n;
    while (active_ && !seen_ && (n = ::read(0, buf, sizeof buf)) > 0)
        seen_ = std::memchr(buf, 0x1b, static_cast<std::size_t>(n)) != nullptr;
    return seen_;
}

}  // namespace bp

/*
 * Collects bytes in a fixed buffer and passes them to the descriptor when the buffer fills or a
 * flush is asked for.
 */
#include "host/terminal/raw_writer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace bp {

void raw_writer::put(const char* s, std::size_t n) {
    while (n > 0) {
        if (used_ == sizeof buf_) flush();
        std::size_t k = n < sizeof buf_ - used_ ? n : sizeof buf_ - used_;
        std::memcpy(buf_ + used_, s, k);
        used_ += k;
        s += k;
        n -= k;
    }
}

void raw_writer::flush() {
    std::size_t off = 0;
    while (off < used_) {
        ssize_t w = ::write(fd_, buf_ + off, used_ - off);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;  // the terminal is gone: nothing more to show
        off += static_cast<std::size_t>(w);
        written_ += static_cast<unsigned long long>(w);
    }
    // Also after a failed write: the unsent rest is dropped, so put finds room again and its loop
    // ends.
    used_ = 0;
}

}  // namespace bp

/*
 * Gathers output in a fixed buffer and writes it to the descriptor when the buffer is full or
 * flush is called.
 */
#include "host/raw_writer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace bp {

void raw_writer::put(const char* s, std::size_t n) {
    while (n > 0) {
        if (used_ == sizeof buf_) flush();
        // Text longer than the free room is split over several rounds.
        std::size_t k = n < sizeof buf_ - used_ ? n : sizeof buf_ - used_;
        std::memcpy(buf_ + used_, s, k);
        used_ += k;
        s += k;
        n -= k;
    }
}

void raw_writer::put(const char* s) { put(s, std::strlen(s)); }

void raw_writer::put_number(int v) {
    char digits[12];
    int n = 0;
    // Negative numbers come out as 0. Digits are made last first: 120 is stored as 0, 2, 1.
    unsigned u = v < 0 ? 0u : static_cast<unsigned>(v);
    do {
        digits[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    while (n) put(&digits[--n], 1);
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
    // Unsent bytes are dropped too, so put finds room again.
    used_ = 0;
}

}  // namespace bp

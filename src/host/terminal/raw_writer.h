// Terminal bytes gathered in a fixed buffer and written to a descriptor:
// no heap, so the signal handlers can use it.
#pragma once
#include <cstddef>

#include "host/terminal/byte_sink.h"

namespace bp {

class raw_writer final : public byte_sink {
public:
    explicit raw_writer(int fd) : fd_(fd) {}
    ~raw_writer() { flush(); }
    raw_writer(const raw_writer&) = delete;
    raw_writer& operator=(const raw_writer&) = delete;
    using byte_sink::put;
    void put(const char* s, std::size_t n) override;
    void flush();
    unsigned long long written() const { return written_; }

private:
    int fd_;
    std::size_t used_ = 0;
    unsigned long long written_ = 0;
    char buf_[4096];
};

}  // namespace bp

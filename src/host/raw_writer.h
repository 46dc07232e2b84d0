// Terminal bytes gathered in a fixed buffer and written to a descriptor:
// no heap, so the signal handlers can use it.
#pragma once
#include <cstddef>

namespace bp {

// Writes terminal bytes into a fixed buffer, flushing to a descriptor, so
// the signal handlers can repaint without the heap.
class raw_writer {
public:
    explicit raw_writer(int fd) : fd_(fd) {}
    ~raw_writer() { flush(); }
    void put(const char* s, std::size_t n);
    void put(const char* s);
    void put_number(int v);
    void flush();
    unsigned long long written() const { return written_; }

private:
    int fd_;
    std::size_t used_ = 0;
    unsigned long long written_ = 0;
    char buf_[4096];
};

}  // namespace bp

// Where a painter's terminal bytes go: a string for the view's updates, a
// fixed buffer (raw_writer) where the heap may not be used.
#pragma once
#include <cstddef>
#include <cstring>
#include <string>

namespace bp {

class byte_sink {
public:
    virtual void put(const char* s, std::size_t n) = 0;
    void put(const char* s) { put(s, std::strlen(s)); }
    void put(char c) { put(&c, 1); }
    // A non-negative number in decimal, without the heap.
    void put_number(int v);

protected:
    ~byte_sink() = default;
};

class string_sink final : public byte_sink {
public:
    explicit string_sink(std::string& out) : out_(out) {}
    using byte_sink::put;
    void put(const char* s, std::size_t n) override { out_.append(s, n); }

private:
    std::string& out_;
};

}  // namespace bp

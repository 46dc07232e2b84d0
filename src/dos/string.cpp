// The C string functions and std::string of the DOS build, and the 64-bit
// division the compiler calls out for (a 386 divides 32 bits at most).
#include <cstdint>
#include <cstring>
#include <string>

#include "pc/machine.h"

extern "C" {

size_t strlen(const char* s) {
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

size_t strnlen(const char* s, size_t max) {
    size_t n = 0;
    while (n < max && s[n]) ++n;
    return n;
}

char* strcpy(char* d, const char* s) {
    char* r = d;
    while ((*d++ = *s++)) {}
    return r;
}

char* strncpy(char* d, const char* s, size_t n) {
    size_t i = 0;
    for (; i < n && s[i]; ++i) d[i] = s[i];
    for (; i < n; ++i) d[i] = 0;
    return d;
}

char* strcat(char* d, const char* s) {
    strcpy(d + strlen(d), s);
    return d;
}

char* strchr(const char* s, int c) {
    for (;; ++s) {
        if (*s == static_cast<char>(c)) return const_cast<char*>(s);
        if (!*s) return nullptr;
    }
}

char* strrchr(const char* s, int c) {
    const char* last = nullptr;
    for (;; ++s) {
        if (*s == static_cast<char>(c)) last = s;
        if (!*s) return const_cast<char*>(last);
    }
}

int strcmp(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

int strncmp(const char* a, const char* b, size_t n) {
    for (; n; --n, ++a, ++b) {
        if (*a != *b) return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
        if (!*a) return 0;
    }
    return 0;
}

// In assembly with 32-bit addressing: the compiler turns copy loops into
// string instructions of 16-bit addressing, which would wrap inside 64 KB
// where the heap's blocks lie above it.
void* memset(void* d, int c, size_t n) {
    void* p = d;
    asm volatile("addr32 rep stosb" : "+D"(p), "+c"(n) : "a"(c) : "memory");
    return d;
}

void* memcpy(void* d, const void* s, size_t n) {
    void* p = d;
    asm volatile("addr32 rep movsb" : "+D"(p), "+S"(s), "+c"(n) : : "memory");
    return d;
}

void* memmove(void* d, const void* s, size_t n) {
    if (d <= s || static_cast<const char*>(s) + n <= d) return memcpy(d, s, n);
    void* p = static_cast<char*>(d) + n - 1;
    const void* q = static_cast<const char*>(s) + n - 1;
    asm volatile("std\n\taddr32 rep movsb\n\tcld" : "+D"(p), "+S"(q), "+c"(n) : : "memory", "cc");
    return d;
}

int memcmp(const void* a, const void* b, size_t n) {
    auto* p = static_cast<const unsigned char*>(a);
    auto* q = static_cast<const unsigned char*>(b);
    for (; n; --n, ++p, ++q)
        if (*p != *q) return *p - *q;
    return 0;
}

void* memchr(const void* s, int c, size_t n) {
    auto* p = static_cast<const unsigned char*>(s);
    for (; n; --n, ++p)
        if (*p == static_cast<unsigned char>(c)) return const_cast<unsigned char*>(p);
    return nullptr;
}

// Shift and subtract, one bit a step: the formatter divides a few numbers
// a line, so speed does not matter here.
std::uint64_t __udivmoddi4(std::uint64_t n, std::uint64_t d, std::uint64_t* rem) {
    std::uint64_t q = 0, r = 0;
    for (int i = 63; i >= 0; --i) {
        r = (r << 1) | ((n >> i) & 1);
        if (r >= d) {
            r -= d;
            q |= std::uint64_t{1} << i;
        }
    }
    if (rem) *rem = r;
    return q;
}

std::uint64_t __udivdi3(std::uint64_t n, std::uint64_t d) { return __udivmoddi4(n, d, nullptr); }

std::uint64_t __umoddi3(std::uint64_t n, std::uint64_t d) {
    std::uint64_t r;
    __udivmoddi4(n, d, &r);
    return r;
}

std::int64_t __divdi3(std::int64_t n, std::int64_t d) {
    bool neg = (n < 0) != (d < 0);
    std::uint64_t q = __udivdi3(n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n),
                                d < 0 ? 0 - static_cast<std::uint64_t>(d) : static_cast<std::uint64_t>(d));
    return neg ? -static_cast<std::int64_t>(q) : static_cast<std::int64_t>(q);
}

std::int64_t __moddi3(std::int64_t n, std::int64_t d) { return n - __divdi3(n, d) * d; }

}  // extern "C"

namespace std {

string::~string() {
    if (p_ != inline_) bp::free(p_);
}

// Out of memory, a text keeps what it has: the shell's texts are short, and
// the line it was to show is then shown cut, not as garbage.
void string::reserve(size_t n) {
    if (n <= cap_) return;
    size_t cap = cap_ * 2 > n ? cap_ * 2 : n;
    auto* p = static_cast<char*>(bp::malloc(cap + 1));
    if (!p) return;
    memcpy(p, p_, n_ + 1);
    if (p_ != inline_) bp::free(p_);
    p_ = p;
    cap_ = cap;
}

string& string::assign(const char* s, size_t n) {
    n_ = 0;
    p_[0] = 0;
    return append(s, n);
}

string& string::append(const char* s, size_t n) {
    reserve(n_ + n);
    if (n > cap_ - n_) n = cap_ - n_;
    memmove(p_ + n_, s, n);
    n_ += n;
    p_[n_] = 0;
    return *this;
}

string& string::append(size_t n, char c) {
    reserve(n_ + n);
    if (n > cap_ - n_) n = cap_ - n_;
    memset(p_ + n_, c, n);
    n_ += n;
    p_[n_] = 0;
    return *this;
}

size_t string::open_gap(size_t at, size_t n) {
    reserve(n_ + n);
    if (n > cap_ - n_) n = cap_ - n_;
    memmove(p_ + at + n, p_ + at, n_ - at + 1);
    n_ += n;
    return n;
}

string& string::insert(size_t at, size_t n, char c) {
    if (at > n_) at = n_;
    memset(p_ + at, c, open_gap(at, n));
    return *this;
}

string& string::insert(size_t at, const char* s) {
    if (at > n_) at = n_;
    memcpy(p_ + at, s, open_gap(at, strlen(s)));
    return *this;
}

void string::resize(size_t n, char c) {
    if (n > n_) append(n - n_, c);
    else {
        n_ = n;
        p_[n_] = 0;
    }
}

}  // namespace std

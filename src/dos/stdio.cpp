// snprintf over the project's formatter, and fputs to a DOS handle.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "dos/real.h"
#include "pc/format.h"

namespace {

FILE handles[3] = {{0}, {1}, {2}};

// The variadic arguments, read as the conversions of fmt name them: a
// formatter argument each (at most eight: no caller passes more).
constexpr int max_args = 8;

int collect(const char* fmt, va_list ap, bp::fmt_arg* out) {
    int n = 0;
    for (const char* p = fmt; *p && n < max_args; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        int longs = 0;
        for (; *p && n < max_args; ++p) {
            char c = *p;
            if (c == '*') out[n++] = bp::fmt_arg(va_arg(ap, int));
            else if (c == 'l') ++longs;
            else if (c == 's') { out[n++] = bp::fmt_arg(va_arg(ap, const char*)); break; }
            else if (c == 'c' || c == 'd' || c == 'i') {
                if (longs >= 2) out[n++] = bp::fmt_arg(va_arg(ap, long long));
                else out[n++] = bp::fmt_arg(va_arg(ap, int));
                break;
            } else if (c == 'u' || c == 'x' || c == 'X' || c == 'o') {
                if (longs >= 2) out[n++] = bp::fmt_arg(va_arg(ap, unsigned long long));
                else out[n++] = bp::fmt_arg(va_arg(ap, unsigned));
                break;
            } else if (!(c == '-' || c == '+' || c == ' ' || c == '#' || c == '.' || c == 'h' ||
                         (c >= '0' && c <= '9')))
                break;
        }
        if (!*p) break;
    }
    return n;
}

}  // namespace

extern "C" {

FILE* stdout = &handles[1];
FILE* stderr = &handles[2];

// The C library's int is 32 bits here as on the host, and these callers'
// conversions (%s, %c, %.*s, %llu) read the same either way.
int snprintf(char* out, size_t size, const char* fmt, ...) {
    bp::fmt_arg a[max_args] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    va_list ap;
    va_start(ap, fmt);
    collect(fmt, ap, a);
    va_end(ap);
    std::string text = bp::format_text(fmt, {a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]});
    if (size) {
        size_t n = text.size() < size - 1 ? text.size() : size - 1;
        memcpy(out, text.c_str(), n);
        out[n] = 0;
    }
    return static_cast<int>(text.size());
}

int fputs(const char* s, FILE* f) {
    bp::real::regs r;
    r.ax = 0x4000;
    r.bx = f->handle;
    // DOS writes from DS:DX: a text outside the image's segment goes
    // through a buffer inside it.
    static char buf[128];
    size_t n = strlen(s);
    while (n) {
        size_t k = n < sizeof buf ? n : sizeof buf;
        memcpy(buf, s, k);
        r.ax = 0x4000;
        r.bx = f->handle;
        r.cx = static_cast<std::uint16_t>(k);
        r.dx = bp::real::near_offset(buf);
        if (!bp::real::dos(r)) return -1;
        s += k;
        n -= k;
    }
    return 0;
}

}  // extern "C"

/*
 * Builds printf-style text with the integer sizes of a 16-bit runtime: without an l, a number is
 * cut to 16 bits. format_text copies plain characters and hands each % to parse_conversion, then
 * passes the filled conversion to put_integer, put_text or put_field. Arguments are taken strictly
 * in order through one shared pointer, which a * width or precision also advances. Running out of
 * arguments is tolerated. The separate itoa uses the full width of int.
 */
#include "pc/format.h"

#include <cstring>

#include "pc/dos.h"

namespace bp {

namespace {

struct conversion {
    bool left = false, zero = false, plus = false, space = false, alt = false;
    int width = 0;
    // -1 means no precision was given, which differs from 0: a precision of 0 prints the number 0
    // as nothing, and any precision turns zero padding off.
    int precision = -1;
    bool is_long = false;
    char conv = 0;
};

// Reads flags, width, precision and size modifiers up to the conversion.
const char* parse_conversion(const char* p, conversion& s, const fmt_arg*& next, const fmt_arg* end) {
    for (;; ++p) {
        if (*p == '-') s.left = true;
        else if (*p == '0') s.zero = true;
        else if (*p == '+') s.plus = true;
        else if (*p == ' ') s.space = true;
        else if (*p == '#') s.alt = true;
        else break;
    }
    if (*p == '*') {
        if (next != end) s.width = static_cast<int>(static_cast<std::int64_t>((next++)->bits));
        // A negative width passed through * means left alignment, so -8 acts as "-8" written in
        // the format.
        if (s.width < 0) { s.left = true; s.width = -s.width; }
        ++p;
    }
    while (*p >= '0' && *p <= '9') s.width = s.width * 10 + (*p++ - '0');
    if (*p == '.') {
        ++p;
        // A lone "." counts as precision 0.
        s.precision = 0;
        if (*p == '*') {
            if (next != end) s.precision = static_cast<int>(static_cast<std::int64_t>((next++)->bits));
            ++p;
        }
        while (*p >= '0' && *p <= '9') s.precision = s.precision * 10 + (*p++ - '0');
    }
    // One l already selects all 64 bits, so "lu" and "llu" act alike. The h, F and N modifiers are
    // skipped and have no effect.
    for (;; ++p) {
        if (*p == 'l') s.is_long = true;
        else if (*p == 'h' || *p == 'F' || *p == 'N') continue;
        else break;
    }
    s.conv = *p;
    // When the format ends inside a conversion, the pointer stays on the NUL so that the loop in
    // format_text stops there.
    return *p ? p + 1 : p;
}

void pad(std::string& out, int n, char c) {
    if (n > 0) out.append(static_cast<std::size_t>(n), c);
}

// Sign and body come apart so that zeros can go between them: "%05d" of -42 has length 3 and gives
// "-0042". With spaces the padding goes before the sign, and left alignment overrides zero
// padding.
void put_field(std::string& out, const conversion& s, const std::string& sign, const std::string& body,
               bool numeric) {
    int len = static_cast<int>(sign.size() + body.size());
    if (s.left) {
        out += sign + body;
        pad(out, s.width - len, ' ');
    } else if (numeric && s.zero && s.precision < 0) {
        out += sign;
        pad(out, s.width - len, '0');
        out += body;
    } else {
        pad(out, s.width - len, ' ');
        out += sign + body;
    }
}

std::string digits(std::uint64_t v, int base, bool upper) {
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string d;
    // The body runs at least once, so 0 yields "0" and not an empty string.
    do {
        d.insert(d.begin(), set[v % base]);
        v /= base;
    } while (v);
    return d;
}

// A missing argument prints nothing, not even padding; a text argument given to a number
// conversion prints as 0.
void put_integer(std::string& out, const conversion& s, const fmt_arg* a) {
    if (!a) return;
    std::uint64_t bits = a->kind == fmt_arg::integer ? a->bits : 0;
    bool signed_conv = s.conv == 'd' || s.conv == 'i';
    std::string sign;
    std::uint64_t mag;
    if (signed_conv) {
        // Without l only the low 16 bits count, read as signed: 70000 prints as 70000 - 65536 =
        // 4464. Larger values need "%ld".
        std::int64_t v = s.is_long ? static_cast<std::int64_t>(bits) : static_cast<std::int16_t>(bits);
        if (v < 0) sign = "-";
        else if (s.plus) sign = "+";
        else if (s.space) sign = " ";
        // Negating in unsigned arithmetic keeps the most negative 64-bit value from overflowing.
        mag = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    } else {
        mag = s.is_long ? bits : (bits & 0xFFFF);
    }
    int base = s.conv == 'o' ? 8 : (s.conv == 'x' || s.conv == 'X') ? 16 : 10;
    std::string body = (s.precision == 0 && mag == 0) ? "" : digits(mag, base, s.conv == 'X');
    if (s.precision > static_cast<int>(body.size()))
        body.insert(0, static_cast<std::size_t>(s.precision) - body.size(), '0');
    // The prefix joins the sign, so padding zeros fall after it: "%#06x" of 255 gives "0x00ff".
    if (s.alt && mag != 0 && base == 16) sign += s.conv == 'X' ? "0X" : "0x";
    if (s.alt && base == 8 && body[0] != '0') body.insert(body.begin(), '0');
    put_field(out, s, sign, body, true);
}

// A null or non-text argument, or none at all, shows as "(null)", cut to the precision if that is
// shorter.
void put_text(std::string& out, const conversion& s, const fmt_arg* a) {
    const char* str = a && a->kind == fmt_arg::text ? a->str : nullptr;
    if (a && a->kind == fmt_arg::integer) str = nullptr;
    std::string body;
    if (!str) {
        body = "(null)";
        if (s.precision >= 0 && s.precision < 6) body.resize(static_cast<std::size_t>(s.precision));
    } else {
        // With a precision the search for the NUL stops at that many bytes, so a longer or
        // unterminated buffer is not read beyond them.
        std::size_t n = s.precision >= 0 ? strnlen(str, static_cast<std::size_t>(s.precision)) : std::strlen(str);
        body.assign(str, n);
    }
    put_field(out, s, "", body, false);
}

}  // namespace

std::string format_text(const char* fmt, std::initializer_list<fmt_arg> args) {
    std::string out;
    if (!fmt) return "(null)";
    const fmt_arg* next = args.begin();
    const fmt_arg* end = args.end();
    const char* p = fmt;
    while (*p) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        conversion s;
        p = parse_conversion(p + 1, s, next, end);
        // Taken only after parsing, since a * may have used up arguments; null when none are left.
        // "%%" uses none.
        const fmt_arg* a = next != end ? next : nullptr;
        switch (s.conv) {
        case '%': out += '%'; break;
        case 'c':
            if (a) ++next;
            // With no argument left, a zero byte is still put out, padded to the width.
            put_field(out, s, "", std::string(1, static_cast<char>(a ? a->bits & 0xFF : 0)), false);
            break;
        case 's':
            if (a) ++next;
            put_text(out, s, a);
            break;
        case 'd': case 'i': case 'u': case 'x': case 'X': case 'o':
            if (a) ++next;
            put_integer(out, s, a);
            break;
        case 0: break;
        default: out += s.conv; break;  // unknown conversion: shown as itself
        }
    }
    return out;
}

// The runtime's itoa, the same on every machine: a pure function.
char* itoa(int value, char* buf, int radix) {
    // An unusable radix gives an empty string.
    if (radix < 2 || radix > 36) {
        buf[0] = 0;
        return buf;
    }
    // Only decimal has a sign; other radixes show the bits as unsigned, as
    // the runtime does.
    bool negative = radix == 10 && value < 0;
    // Subtracting from 0u also handles the most negative int, whose magnitude does not fit in an
    // int.
    unsigned v = negative ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    char tmp[40];
    int n = 0;
    // Digits come out lowest first into tmp and are then copied backwards. buf needs room for the
    // longest result: with a 32-bit int, -1 in radix 2 takes 32 digits and the NUL.
    do {
        tmp[n++] = "0123456789abcdefghijklmnopqrstuvwxyz"[v % radix];
        v /= radix;
    } while (v);
    char* out = buf;
    if (negative) *out++ = '-';
    while (n) *out++ = tmp[--n];
    *out = 0;
    return buf;
}

}  // namespace bp

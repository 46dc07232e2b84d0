// The printf-style formatter behind cprintf. Arguments are captured with
// their type, so a conversion never reads past what the caller passed: a
// missing number prints as nothing, a missing or null string as "(null)".
//
// Integer conversions without a length modifier work on 16-bit values, as on
// the PC (%u of -1 is 65535); with 'l' they take the full value. 'F' and 'N'
// (far and near pointer size) are accepted and ignored, so "%.30Fs" works.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>

namespace bp {

struct fmt_arg {
    enum kind_t { integer, text } kind;
    bool is_signed = false;
    std::uint64_t bits = 0;     // the integer's value, two's complement
    const char* str = nullptr;  // text, may be null

    template <class T>
        requires std::is_integral_v<T> || std::is_enum_v<T>
    fmt_arg(T v) : kind(integer), is_signed(std::is_signed_v<T>),
                   bits(static_cast<std::uint64_t>(static_cast<std::int64_t>(v))) {
        if constexpr (std::is_unsigned_v<T>) bits = static_cast<std::uint64_t>(v);
    }
    fmt_arg(const char* s) : kind(text), str(s) {}
    fmt_arg(const unsigned char* s) : kind(text), str(reinterpret_cast<const char*>(s)) {}
    fmt_arg(std::nullptr_t) : kind(text), str(nullptr) {}
};

std::string format_text(const char* fmt, std::initializer_list<fmt_arg> args);

}  // namespace bp

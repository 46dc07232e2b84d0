// Code page 866: the PC's character set. The literal operator turns readable
// UTF-8 source text into code page 866 bytes at compile time; the host's
// glyph table and conversions are in host/text/cp866_text.h.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace bp {

constexpr std::array<char32_t, 128> cp866_high = {
    // 0x80: А..Я
    U'А', U'Б', U'В', U'Г', U'Д', U'Е', U'Ж', U'З', U'И', U'Й', U'К', U'Л', U'М', U'Н', U'О', U'П',
    U'Р', U'С', U'Т', U'У', U'Ф', U'Х', U'Ц', U'Ч', U'Ш', U'Щ', U'Ъ', U'Ы', U'Ь', U'Э', U'Ю', U'Я',
    // 0xA0: а..п
    U'а', U'б', U'в', U'г', U'д', U'е', U'ж', U'з', U'и', U'й', U'к', U'л', U'м', U'н', U'о', U'п',
    // 0xB0: box drawing
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    // 0xE0: р..я
    U'р', U'с', U'т', U'у', U'ф', U'х', U'ц', U'ч', U'ш', U'щ', U'ъ', U'ы', U'ь', U'э', U'ю', U'я',
    // 0xF0
    U'Ё', U'ё', U'Є', U'є', U'Ї', U'ї', U'Ў', U'ў', U'°', U'∙', U'·', U'√', U'№', U'¤', U'■', U'\u00A0',
};

// Byte for a Unicode character, or -1 where code page 866 has none.
// ASCII maps to itself; the control range is not reverse-mapped.
constexpr int cp866_from_unicode(char32_t c) {
    if (c < 0x80) return static_cast<int>(c);
    for (int i = 0; i < 128; ++i)
        if (cp866_high[i] == c) return 0x80 + i;
    return -1;
}

// Decodes one UTF-8 sequence starting at s[i]; advances i. Invalid bytes
// come back as U+FFFD, one byte each.
constexpr char32_t utf8_next(std::string_view s, std::size_t& i) {
    unsigned char b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (extra < 0 || i + extra > s.size()) return U'\uFFFD';
    char32_t c = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        unsigned char n = static_cast<unsigned char>(s[i]);
        if ((n & 0xC0) != 0x80) return U'\uFFFD';
        c = (c << 6) | (n & 0x3F);
        ++i;
    }
    return c;
}

// The same letter in the other case (Latin and Cyrillic); c where it has none.
unsigned char cp866_other_case(unsigned char c);

namespace detail {
template <std::size_t N>
struct u8text {
    char b[N]{};
    constexpr u8text(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) b[i] = s[i];
    }
    constexpr std::string_view view() const { return {b, N - 1}; }
};

template <u8text S>
constexpr std::size_t cp866_length() {
    std::size_t n = 0;
    for (std::size_t i = 0; i < S.view().size(); ++n) utf8_next(S.view(), i);
    return n;
}

// Never defined, and not constexpr: a literal that names it cannot be
// converted at compile time, and the error names the reason. (Not a throw:
// the DOS build has no exceptions.)
void character_outside_code_page_866();

template <u8text S>
struct cp866_literal {
    static constexpr std::array<char, cp866_length<S>() + 1> bytes = [] {
        std::array<char, cp866_length<S>() + 1> out{};
        std::size_t i = 0, o = 0;
        while (i < S.view().size()) {
            int b = cp866_from_unicode(utf8_next(S.view(), i));
            if (b < 0) character_outside_code_page_866();
            out[o++] = static_cast<char>(b);
        }
        return out;
    }();
};
}  // namespace detail

// "Дисковая ошибка"_866: the text as the PC holds it, NUL-terminated.
template <detail::u8text S>
constexpr const char* operator""_866() {
    return detail::cp866_literal<S>::bytes.data();
}

}  // namespace bp

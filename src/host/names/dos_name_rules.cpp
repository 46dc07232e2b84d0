#include "host/names/dos_name_rules.h"

#include <array>

namespace bp::dosfs {

unsigned char upper_866(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
    if (c >= 0xA0 && c <= 0xAF) return static_cast<unsigned char>(c - 0x20);  // а..п
    if (c >= 0xE0 && c <= 0xEF) return static_cast<unsigned char>(c - 0x50);  // р..я
    if (c >= 0xF0 && c <= 0xF7 && (c & 1)) return static_cast<unsigned char>(c - 1);  // ё є ї ў
    return c;
}

std::string upper_866(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(upper_866(static_cast<unsigned char>(c)));
    return out;
}

namespace {
// Every name of a big directory is checked byte by byte: a table, not a search.
constexpr std::array<bool, 256> forbidden_bytes = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 0x20; ++c) t[static_cast<std::size_t>(c)] = true;
    for (unsigned char c : std::string_view("\"*+,/:;<=>?[\\]|")) t[c] = true;
    return t;
}();
}  // namespace

bool forbidden_in_name(unsigned char c) { return forbidden_bytes[c]; }

bool valid_new_name(std::string_view s) {
    if (s.empty() || s[0] == '.' || s.front() == ' ' || s.back() == ' ') return false;
    for (unsigned char c : s)
        if (forbidden_in_name(c)) return false;
    return true;
}

}  // namespace bp::dosfs

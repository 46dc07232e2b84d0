// A DOS name as the machine may show one: 1 to 8 characters, then a dot
// and 1 to 3 more or nothing, each a byte DOS allows in a short name, in
// upper case (code page 866).
#pragma once
#include <string_view>

#include "host/names/dos_name_rules.h"

namespace fuzz {

inline bool short_name_byte(unsigned char c) {
    if (c <= 0x20 || c == 0x7F || c == '.' || bp::dosfs::forbidden_in_name(c)) return false;
    return c < 0x80 || c <= 0xAF || (c >= 0xE0 && c <= 0xF7);
}

inline bool valid_8_3(std::string_view n) {
    std::size_t dot = n.find('.');
    std::string_view base = n.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view{} : n.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    if (dot != std::string_view::npos && ext.empty()) return false;
    for (std::string_view part : {base, ext})
        for (char ch : part) {
            auto c = static_cast<unsigned char>(ch);
            if (!short_name_byte(c) || bp::dosfs::upper_866(c) != c) return false;
        }
    return true;
}

}  // namespace fuzz

/*
 * Writes byte strings as words without blanks, reads them back, and checks host names and paths.
 * state_unword undoes what state_word does, and host_steps holds each step of a path to the rule
 * of plain_host_name.
 */
#include "host/dos_state_text.h"

#include <cctype>
#include <cstdlib>

namespace bp::dosfs {

std::string state_word(const std::string& s) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        // '%' is escaped as well, or a name holding "%20" would come back with a blank: "a b%"
        // becomes "a%20b%25".
        if (c <= 0x20 || c == '%' || c == 0x7F) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool state_unword(const std::string& s, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // Two hex digits must follow, so "%4" at the end is refused; out then holds only the part
        // decoded so far.
        if (i + 2 >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(s[i + 2])))
            return false;
        char h[3] = {s[i + 1], s[i + 2], 0};
        out += static_cast<char>(std::strtol(h, nullptr, 16));
        i += 2;
    }
    return true;
}

bool plain_host_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool host_steps(const std::string& path, std::vector<std::string>& steps) {
    steps.clear();
    if (path.empty() || path[0] != '/') return false;
    if (path == "/") return true;
    for (std::size_t from = 1;;) {
        std::size_t cut = path.find('/', from);
        steps.push_back(path.substr(from, cut == std::string::npos ? cut : cut - from));
        // "/a//b" and "/a/" both yield an empty step and fail here.
        if (!plain_host_name(steps.back())) return false;
        if (cut == std::string::npos) return true;
        from = cut + 1;
    }
}

}  // namespace bp::dosfs

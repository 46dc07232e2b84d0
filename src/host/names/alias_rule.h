// How host names are made into DOS aliases, as far as more than the naming
// of a directory needs it: the parts a name's aliases are made of, its plain
// 8.3 form, the number an alias carries, and the byte order the book's
// names sort by.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace bp::dosfs {

// The parts of a host name that its aliases are made of.
struct alias_stem {
    std::string base, ext;
    std::string key() const { return base + '.' + ext; }
};
alias_stem stem_of(std::string_view host);

// The plain 8.3 form of a host name into out (NUL-terminated), without an
// allocation: every name of a big directory passes through here.
bool plain_form(std::string_view host, char (&out)[13]);

// The number an alias carries after its '~'.
inline unsigned number_of(std::string_view alias) {
    std::size_t tilde = alias.rfind('~');
    if (tilde == std::string_view::npos) return 0;
    unsigned n = 0;
    for (std::size_t i = tilde + 1; i < alias.size() && alias[i] >= '0' && alias[i] <= '9'; ++i)
        n = n * 10 + static_cast<unsigned>(alias[i] - '0');
    return n;
}

inline std::uint64_t load_be64(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return __builtin_bswap64(v);
}

inline std::uint32_t load_be32(const char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return __builtin_bswap32(v);
}

}  // namespace bp::dosfs

// The program file a DOS path names, as DOS finds it: the same rule on
// both machines.
#pragma once
#include <cstddef>
#include <cstring>

namespace bp {

// Whether the last part of a DOS path has an extension.
inline bool has_extension(const char* path) {
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
    return std::strchr(base, '.') != nullptr;
}

// The path itself when its name has an extension, else the path with .COM,
// then with .EXE: into out, the first candidate that there(out) finds.
// False when none is there or the path is too long for out.
template <std::size_t N, class There>
bool find_program_file(const char* path, char (&out)[N], There there) {
    std::size_t n = std::strlen(path);
    if (n + 5 > N) return false;
    std::memcpy(out, path, n + 1);
    if (has_extension(path)) return there(out);
    for (const char* ext : {".COM", ".EXE"}) {
        std::memcpy(out + n, ext, 5);
        if (there(out)) return true;
    }
    return false;
}

}  // namespace bp

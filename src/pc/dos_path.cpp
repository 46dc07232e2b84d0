/*
 * Grows and cuts a path in place: path_push returns the length that path_pop cuts back to, so
 * nested pushes are undone last first.
 */
#include "pc/dos_path.h"

#include <cstdio>
#include <cstring>

namespace bp {

int path_push(char* path, const char* name) {
    int len = static_cast<int>(std::strlen(path));
    bool sep = len > 0 && path[len - 1] != '\\' && path[len - 1] != ':';
    int n = static_cast<int>(std::strlen(name));
    if (len + (sep ? 1 : 0) + n > 63) return -1;
    if (sep) path[len] = '\\';
    std::memcpy(path + len + (sep ? 1 : 0), name, static_cast<std::size_t>(n) + 1);
    // Taken before the separator, so a pop removes that too: "C:\A" plus "B" returns 4.
    return len;
}

// A refused push's -1 must not come here: it would write before the buffer.
void path_pop(char* path, int len) { path[len] = '\0'; }

void path_copy(char* out, const char* in) { std::snprintf(out, 64, "%s", in); }

const char* last_name(const char* path) {
    const char* name = path[0] && path[1] == ':' ? path + 2 : path;
    for (const char* p = name; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    return name;
}

bool dot_name(const char* name) { return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2])); }

}  // namespace bp

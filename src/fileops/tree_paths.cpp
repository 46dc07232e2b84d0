/*
 * Resolves paths by asking DOS: full_dir_path enters the directory, reads back where it landed and
 * returns, is_directory and full_path_to rest on that probe, and lies_inside compares full paths
 * as text.
 */
#include "fileops/tree_paths.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/dos.h"

namespace bp {

int drive_named(const char* path) { return path[0] && path[1] == ':' ? (path[0] & ~0x20) - 'A' : getdisk(); }

bool full_dir_path(const char* path, char* full) {
    char p[64], saved[64];
    std::snprintf(p, sizeof p, "%s", path);
    int len = static_cast<int>(std::strlen(p));
    // A root keeps its backslash: cut to "C:", the path "C:\" would name the drive's current
    // directory instead.
    bool root = len == 1 || (len == 3 && p[1] == ':');
    if (len > 1 && (p[len - 1] == '\\' || p[len - 1] == '/') && !root) p[len - 1] = '\0';
    int drive = drive_named(p);
    // Nothing, or a drive alone, names that drive's current directory.
    bool here = len == 0 || (len == 2 && p[1] == ':');
    if (getcurdir(drive + 1, saved) != 0 || (!here && chdir(p) != 0)) return false;
    char back[64], now[64];
    // getcurdir leaves out the drive and leading backslash, so both go in front; 3 + 60 characters
    // and the null fill 64 bytes.
    std::snprintf(back, sizeof back, "%c:\\%.60s", 'A' + drive, saved);
    bool named = getcurdir(drive + 1, now) == 0;
    chdir(back);
    std::snprintf(full, 64, "%c:\\%.60s", 'A' + drive, now);
    return named;
}

bool is_directory(const char* path) {
    char full[64];
    return full_dir_path(path, full);
}

bool full_path_to(const char* path, char* full) {
    if (full_dir_path(path, full)) return true;
    const char* last = last_name(path);
    char dir[64];
    int dir_len = static_cast<int>(last - path);
    std::snprintf(dir, sizeof dir, "%.*s", dir_len, path);
    return full_dir_path(dir, full) && path_push(full, last) >= 0;
}

bool lies_inside(const char* inner, const char* outer) {
    std::size_t n = std::strlen(outer);
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char a = static_cast<unsigned char>(inner[i]), b = static_cast<unsigned char>(outer[i]);
        if (a >= 'a' && a <= 'z') a = static_cast<unsigned char>(a - 32);
        if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 32);
        if (a != b) return false;
    }
    // The match must end where a name ends: "C:\AB" is not inside "C:\A", as inner[n] is 'B'; an
    // outer root already ends in a backslash.
    return inner[n] == '\0' || inner[n] == '\\' || (n > 0 && outer[n - 1] == '\\');
}

}  // namespace bp

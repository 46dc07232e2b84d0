/*
 * Reads one directory at a time into a heap list and does the path arithmetic for tree walks.
 * Paths live in 64-byte buffers, 63 characters and the terminator; a walk grows one with path_push
 * and cuts it back with path_pop. Full paths come from DOS itself: full_dir_path changes into the
 * directory, asks where it is and changes back, and is_directory and full_path_to rest on that.
 * lies_inside compares text only, so both its paths must already be full.
 */
#include "fileops/tree_walk.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/dos.h"
#include "pc/dos_tree.h"
#include "pc/machine.h"

namespace bp {

namespace {

constexpr int grow_by = 50;

// When realloc fails, d still owns the old block, which read_tree_dir then frees.
bool add_entry(tree_dir& d, int& room, const ffblk& f) {
    if (d.count == room) {
        void* grown = realloc(d.list, static_cast<std::size_t>(room + grow_by) * sizeof(tree_entry));
        if (!grown) return false;
        d.list = static_cast<tree_entry*>(grown);
        room += grow_by;
    }
    tree_entry& e = d.list[d.count++];
    std::memcpy(e.name, f.ff_name, sizeof e.name);
    e.attrib = f.ff_attrib;
    e.size = ffblk_size(f);
    return true;
}

bool dot_name(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

}  // namespace

// On false, d is left empty, so looping over it or freeing it again does no harm; on true the
// caller must free it.
bool read_tree_dir(const char* dir, tree_dir& d) {
    d = tree_dir{nullptr, 0, true};
    // The directory's 63 characters and "\*.*".
    char pattern[68];
    int len = static_cast<int>(std::strlen(dir));
    bool sep = len > 0 && dir[len - 1] != '\\' && dir[len - 1] != ':';
    std::snprintf(pattern, sizeof pattern, "%s%s*.*", dir, sep ? "\\" : "");
    ffblk f;
    int room = 0;
    bool ok = true;
    // An ENOENT_DOS left by an earlier call would otherwise pass for an empty directory.
    errno = 0;
    int nomatch = findfirst(pattern, &f, FA_HIDDEN | FA_SYSTEM | FA_DIREC);
    // An empty directory ends its first search with "no such file".
    if (nomatch != 0 && errno != ENOENT_DOS) ok = false;
    while (nomatch == 0) {
        if (!dot_name(f.ff_name) && !add_entry(d, room, f)) {
            ok = false;
            break;
        }
        nomatch = findnext(&f);
        if (nomatch != 0 && errno != ENMFILE_DOS) ok = false;
    }
    d.whole = dir_whole(dir) != 0;
    if (!ok) free_tree_dir(d);
    return ok;
}

void free_tree_dir(tree_dir& d) {
    free(d.list);
    d = tree_dir{nullptr, 0, true};
}

// Returns the old length for path_pop, or -1 with path unchanged. "C:\A" and "B.TXT" need 4 + 1 +
// 5 = 10 characters, and 4 is returned.
int path_push(char* path, const char* name) {
    int len = static_cast<int>(std::strlen(path));
    bool sep = len > 0 && path[len - 1] != '\\' && path[len - 1] != ':';
    int n = static_cast<int>(std::strlen(name));
    if (len + (sep ? 1 : 0) + n > 63) return -1;
    if (sep) path[len] = '\\';
    std::memcpy(path + len + (sep ? 1 : 0), name, static_cast<std::size_t>(n) + 1);
    return len;
}

void path_pop(char* path, int len) { path[len] = '\0'; }

void path_copy(char* out, const char* in) { std::snprintf(out, 64, "%s", in); }

const char* last_name(const char* path) {
    const char* cut = std::strrchr(path, '\\');
    if (cut) return cut + 1;
    return path[0] && path[1] == ':' ? path + 2 : path;
}

int drive_named(const char* path) { return path[0] && path[1] == ':' ? (path[0] & ~0x20) - 'A' : getdisk(); }

bool full_dir_path(const char* path, char* full) {
    char p[64], saved[64];
    std::snprintf(p, sizeof p, "%s", path);
    int len = static_cast<int>(std::strlen(p));
    bool root = len == 1 || (len == 3 && p[1] == ':');
    // A root keeps its backslash: "C:\" cut to "C:" would mean the drive's current directory.
    if (len > 1 && (p[len - 1] == '\\' || p[len - 1] == '/') && !root) p[len - 1] = '\0';
    int drive = drive_named(p);
    // Nothing, or a drive alone, names that drive's current directory.
    bool here = len == 0 || (len == 2 && p[1] == ':');
    if (getcurdir(drive + 1, saved) != 0 || (!here && chdir(p) != 0)) return false;
    char back[64], now[64];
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

// The last part need not exist, but its parent must: for "C:\A\NEW", "C:\A\" is resolved and "NEW"
// pushed onto the result.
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
    // The match must end at a whole name: "C:\A\B" and "C:\A" itself lie inside "C:\A", "C:\AB"
    // does not. A root already ends in its backslash.
    return inner[n] == '\0' || inner[n] == '\\' || (n > 0 && outer[n - 1] == '\\');
}

}  // namespace bp

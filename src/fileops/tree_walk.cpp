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

const char* last_name(const char* path) {
    const char* cut = std::strrchr(path, '\\');
    if (cut) return cut + 1;
    return path[0] && path[1] == ':' ? path + 2 : path;
}

}  // namespace bp

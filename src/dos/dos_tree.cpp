// The tree services on DOS: no links, and a DOS name is the whole name, so
// what a walk makes is made under the source's name.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/dos.h"
#include "pc/dos_tree.h"

namespace bp {

namespace {

// dest_dir, a backslash and the last part of src; false when it would not
// fit DOS's 63 characters.
bool same_name_in(const char* src, const char* dest_dir, char* path, char* name) {
    const char* last = std::strrchr(src, '\\');
    last = last ? last + 1 : (src[0] && src[1] == ':' ? src + 2 : src);
    std::size_t len = std::strlen(dest_dir), n = std::strlen(last);
    if (n > 12 || len + 1 + n > 63) return false;
    std::memcpy(path, dest_dir, len);
    if (len == 0 || (dest_dir[len - 1] != '\\' && dest_dir[len - 1] != ':')) path[len++] = '\\';
    std::memcpy(path + len, last, n + 1);
    std::memcpy(name, last, n + 1);
    return true;
}

bool is_directory(const char* path) {
    ffblk f;
    return findfirst(path, &f, FA_DIREC | FA_HIDDEN | FA_SYSTEM) == 0 && (f.ff_attrib & FA_DIREC);
}

}  // namespace

int is_link(const char*) { return 0; }

int mkdir_like(const char* src, const char* dest_dir, char* name) {
    char path[64];
    if (!same_name_in(src, dest_dir, path, name)) {
        errno = ENOPATH_DOS;
        return -1;
    }
    if (mkdir(path) == 0) return 0;
    if (access(path, 0) != 0) return -1;
    if (is_directory(path)) return 1;
    errno = EEXIST_DOS;
    return -1;
}

int name_taken(const char* src, const char* dest_dir) {
    char path[64], name[13];
    return same_name_in(src, dest_dir, path, name) && access(path, 0) == 0;
}

int copy_link(const char*, const char*) {
    errno = EACCES_DOS;
    return -1;
}

// The copy service makes the file under its own name in a directory and
// never replaces; the taken name is found first so that it is told apart.
copy_result tree_copy_file(const char* src, const char* dest_dir, int move) {
    if (name_taken(src, dest_dir)) {
        errno = EEXIST_DOS;
        return copy_failed;
    }
    return move ? move_file(src, dest_dir) : copy_file(src, dest_dir);
}

void set_tree_progress(void (*)(std::uint64_t)) {}

// DOS gives a directory no time of its own to set.
void take_dir_stamp(const char*, dir_stamp& stamp) { stamp.taken = false; }
void put_dir_stamp(const char*, const dir_stamp&) {}

int dir_whole(const char*) { return 1; }

}  // namespace bp

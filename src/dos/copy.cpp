// F2, and F3 across drives, on DOS: the file copied through DOS's own
// services, never through the command interpreter, whose COPY replaces a
// file without a word and whose MOVE is missing before DOS 6. The new file
// is made with "create new file", which fails where the name exists, so
// nothing is ever replaced; on any failure only that file is removed. A
// critical error (a floppy taken out, a sector that cannot be written) is
// answered by the program's own handler (break_error.S) and fails the copy
// like any other error.
#include <cerrno>
#include <cstring>

#include "dos/real.h"
#include "pc/dos.h"
#include "pc/dos_path.h"

namespace bp {

namespace {

char source_name[real::name_buffer], target_name[real::name_buffer];
char target[real::name_buffer];
// DOS reads and writes at DS:DX: a buffer of the image, whose 64 KB hold
// little more (DOS's own sector buffers make a larger one gain little).
char chunk[1024];
constexpr std::uint16_t no_handle = 0xFFFF;

// Attributes of a name (43h), or -1.
int attributes(const char* name) {
    real::regs r;
    r.ax = 0x4300;
    return real::name_call(r, target_name, name) ? r.cx : -1;
}

// dest itself, or src's name inside dest where dest is a directory (a root
// or a trailing backslash says so without asking); false when too long.
bool choose_target(const char* src, const char* dest) {
    std::size_t len = std::strlen(dest);
    char last = len ? dest[len - 1] : 0;
    bool ends_dir = last == '\\' || last == '/' || last == ':';
    int attrib = ends_dir ? 0 : attributes(dest);
    bool dir = ends_dir || (attrib >= 0 && (attrib & FA_DIREC));
    const char* sep = dir && !ends_dir ? "\\" : "";
    const char* name = dir ? last_name(src) : "";
    if (len + std::strlen(sep) + std::strlen(name) >= sizeof target) return false;
    std::strcpy(target, dest);
    std::strcat(target, sep);
    std::strcat(target, name);
    return true;
}

std::uint16_t open_source(const char* src) {
    real::regs r;
    r.ax = 0x3D00;  // read only
    return real::name_call(r, source_name, src) ? r.ax : no_handle;
}

bool close_handle(std::uint16_t handle) {
    real::regs r;
    r.ax = 0x3E00;
    r.bx = handle;
    return real::dos(r);
}

// DOS says "file exists" for a taken name and "too many open files" for a
// lack of its own; any other error means the place or the name cannot take
// a new file (no such path, no room in a directory, no access, bad name).
copy_result create_new(std::uint16_t& handle) {
    real::regs r;
    r.ax = 0x5B00;
    r.cx = 0;  // normal attributes
    if (real::name_call(r, target_name, target)) {
        handle = r.ax;
        return copy_done;
    }
    return errno == EEXIST_DOS || r.ax == 4 ? copy_failed : copy_not_made;
}

// Chunks until the source ends; a short write is a full disk.
bool copy_data(std::uint16_t from, std::uint16_t to) {
    for (;;) {
        real::regs r;
        r.ax = 0x3F00;
        r.bx = from;
        r.cx = sizeof chunk;
        r.dx = real::near_offset(chunk);
        if (!real::dos(r)) return false;
        std::uint16_t n = r.ax;
        if (n == 0) return true;
        r = {};
        r.ax = 0x4000;
        r.bx = to;
        r.cx = n;
        r.dx = real::near_offset(chunk);
        if (!real::dos(r) || r.ax != n) return false;
    }
}

// The source's date and time on the copy: set last, after every write.
bool keep_time(std::uint16_t from, std::uint16_t to) {
    real::regs r;
    r.ax = 0x5700;
    r.bx = from;
    if (!real::dos(r)) return false;
    r.ax = 0x5701;
    r.bx = to;
    return real::dos(r);
}

bool delete_file(const char* name, char (&buf)[real::name_buffer]) {
    real::regs r;
    r.ax = 0x4100;
    return real::name_call(r, buf, name);
}

copy_result copy_whole(const char* src) {
    real::dos_critical_seen = 0;
    std::uint16_t from = open_source(src);
    if (from == no_handle) return copy_failed;
    std::uint16_t to = no_handle;
    copy_result made = create_new(to);
    if (made != copy_done) {
        close_handle(from);
        return made;
    }
    bool ok = copy_data(from, to) && keep_time(from, to);
    ok = close_handle(to) && ok;  // the close writes what DOS still holds
    close_handle(from);
    // A write that DOS could only be told to ignore was not made.
    if (ok && !real::dos_critical_seen) return copy_done;
    delete_file(target, target_name);  // made by this copy and not whole
    return copy_failed;
}

copy_result copy_to(const char* src, const char* dest, bool move) {
    if (!choose_target(src, dest)) return copy_not_made;
    // A read-only file is kept from deletion: a move of it is refused
    // before anything is copied.
    int attrib = move ? attributes(src) : 0;
    if (attrib < 0 || (attrib & FA_RDONLY)) return copy_failed;
    copy_result result = copy_whole(src);
    if (result != copy_done || !move) return result;
    if (delete_file(src, source_name)) return copy_done;
    // A source that cannot go keeps its place, and the copy goes: one file.
    delete_file(target, target_name);
    return copy_failed;
}

}  // namespace

copy_result copy_file(const char* src, const char* dest) { return copy_to(src, dest, false); }
copy_result move_file(const char* src, const char* dest) { return copy_to(src, dest, true); }

}  // namespace bp

// The DOS services of pc/dos.h over int 21h. DOS takes its names and buffers
// at DS:offset, so what a caller passes goes through buffers inside the
// image's own segment: the caller's may lie in a heap block above it.
#include "pc/dos.h"

#include <cerrno>
#include <cstring>

#include "dos/real.h"

extern "C" {
int errno = 0;
}

namespace bp {

namespace real {

void set_dos_error(std::uint16_t code) {
    switch (code) {
    case 2: case 3: case 5: case 15: case 17: case 18: errno = code; break;
    case 0x50: errno = EEXIST_DOS; break;  // file exists
    case 0x10: errno = EACCES_DOS; break;  // the current directory cannot go
    default: errno = EINVAL_DOS; break;
    }
}

// A name cut short would name another file: one that does not fit is
// refused, never shortened.
const char* near_copy(char* buf, std::size_t size, const char* s) {
    std::size_t n = std::strnlen(s, size);
    if (n == size) {
        errno = ENOPATH_DOS;
        return nullptr;
    }
    std::memcpy(buf, s, n + 1);
    return buf;
}

bool name_call(regs& r, char (&buf)[name_buffer], const char* name) {
    const char* near = near_copy(buf, sizeof buf, name);
    if (!near) return false;
    r.dx = near_offset(near);
    if (dos(r)) return true;
    set_dos_error(r.ax);
    return false;
}

}  // namespace real

namespace {

char name_a[real::name_buffer], name_b[real::name_buffer];
ffblk dta;

// One name in DS:DX: 0, or -1 with errno.
int name_service(std::uint16_t ax, const char* path, std::uint16_t cx = 0) {
    real::regs r;
    r.ax = ax;
    r.cx = cx;
    return real::name_call(r, name_a, path) ? 0 : -1;
}

// DOS writes the current directory without a bound of ours: 64 bytes on
// most, more on some (DOSBox takes longer paths); the buffer has room for
// any of them, and what is longer than the seam's 60 is cut below.
char curdir_buf[256];

// The current directory of drive (0 = current) as DOS gives it, bounded.
bool dos_curdir(int drive) {
    std::memset(curdir_buf, 0, sizeof curdir_buf);
    real::regs r;
    r.ax = 0x4700;
    r.dx = static_cast<std::uint16_t>(drive & 0xFF);
    r.si = real::near_offset(curdir_buf);
    if (!real::dos(r)) {
        real::set_dos_error(r.ax);
        return false;
    }
    curdir_buf[sizeof curdir_buf - 1] = 0;
    return true;
}

// A directory that "X:\" and it cannot hold in 63 characters is no path
// the shell can show or name: the drive goes to its nearest parent that
// fits, or to its root.
void fit_curdir(int drive) {
    std::size_t n = std::strlen(curdir_buf);
    if (n <= max_dir_chars) return;
    std::size_t cut = 0;
    for (std::size_t i = 0; i <= max_dir_chars; ++i)
        if (curdir_buf[i] == '\\') cut = i;
    curdir_buf[cut] = 0;
    char path[4 + max_dir_chars] = {static_cast<char>('A' + (drive ? drive - 1 : getdisk())), ':', '\\', 0};
    std::strcat(path, curdir_buf);
    name_service(0x3B00, path);
}

void set_dta() {
    real::regs r;
    r.ax = 0x1A00;
    r.dx = real::near_offset(&dta);
    real::dos(r);
}

}  // namespace

struct dos_file {
    std::uint16_t handle;
    bool used;
};

namespace {
dos_file open_files[4];
}  // namespace

int getdisk() {
    real::regs r;
    r.ax = 0x1900;
    real::dos(r);
    return r.ax & 0xFF;
}

int setdisk(int drive) {
    real::regs r;
    r.ax = 0x0E00;
    r.dx = static_cast<std::uint16_t>(drive & 0xFF);
    real::dos(r);
    return r.ax & 0xFF;
}

int getcurdir(int drive, char* dir) {
    if (!dos_curdir(drive)) return -1;
    fit_curdir(drive);
    std::strcpy(dir, curdir_buf);  // at most max_dir_chars now
    return 0;
}

// DOS may take a directory deeper than the shell can name; such a change is
// taken back, as the seam refuses what getcurdir could not give.
int chdir(const char* path) {
    int drive = path[0] && path[1] == ':' ? (path[0] & ~0x20) - 'A' + 1 : 0;
    char before[4 + max_dir_chars] = "?:\\";
    if (getcurdir(drive, before + 3) != 0) return -1;
    before[0] = static_cast<char>('A' + (drive ? drive - 1 : getdisk()));
    if (name_service(0x3B00, path) != 0) return -1;
    if (dos_curdir(drive) && std::strlen(curdir_buf) <= max_dir_chars) return 0;
    name_service(0x3B00, before);
    errno = ENOPATH_DOS;
    return -1;
}

void getdfree(unsigned char drive, dfree* df) {
    real::regs r;
    r.ax = 0x3600;
    r.dx = drive;
    real::dos(r);
    df->df_sclus = r.ax;
    df->df_avail = r.bx;
    df->df_bsec = r.cx;
    df->df_total = r.dx;
}

// The DTA is a search record exactly: the reserved bytes are DOS's own
// search state, handed back to it for the next entry.
int findfirst(const char* pattern, ffblk* blk, int attrib) {
    set_dta();
    if (name_service(0x4E00, pattern, static_cast<std::uint16_t>(attrib)) != 0) return -1;
    *blk = dta;
    blk->ff_name[sizeof blk->ff_name - 1] = 0;
    return 0;
}

int findnext(ffblk* blk) {
    dta = *blk;
    set_dta();
    real::regs r;
    r.ax = 0x4F00;
    if (!real::dos(r)) {
        real::set_dos_error(r.ax);
        return -1;
    }
    *blk = dta;
    blk->ff_name[sizeof blk->ff_name - 1] = 0;
    return 0;
}

// The records one 16-bit block holds.
int dir_entries_max() { return 1500; }

unsigned char hiding_attribs() { return FA_HIDDEN | FA_SYSTEM; }
void allow_dot_names(bool) {}

// A DOS directory read is one disk's worth at most: nothing to show meanwhile.
void set_slow_read(void (*)()) {}

std::uint64_t ffblk_size(const ffblk& blk) { return static_cast<std::uint32_t>(blk.ff_fsize); }

// DOS knows an entry by its name alone.
bool entry_identity(const char*, entry_id&) { return false; }

// DOS has no other name: the DOS name, in the upper case DOS lists it in
// (the panel lowers the letters of file names).
void host_name(const char* dos_name, char* out, int out_size) {
    if (out_size <= 0) return;
    int n = 0;
    for (const char* p = dos_name ? dos_name : ""; *p && n < out_size - 1; ++p, ++n)
        out[n] = *p >= 'a' && *p <= 'z' ? static_cast<char>(*p - 'a' + 'A') : *p;
    out[n] = '\0';
}

int mkdir(const char* path) { return name_service(0x3900, path); }
int rmdir(const char* path) { return name_service(0x3A00, path); }
int unlink(const char* path) { return name_service(0x4100, path); }

int rename(const char* oldname, const char* newname) {
    real::regs r;
    r.ax = 0x5600;
    const char* to = real::near_copy(name_b, sizeof name_b, newname);
    if (!to) return -1;
    r.di = real::near_offset(to);  // ES:DI; ES is the image's segment
    return real::name_call(r, name_a, oldname) ? 0 : -1;
}

int access(const char* path, int) { return name_service(0x4300, path); }

FILE* fopen(const char* path, const char* mode) {
    if (!mode || mode[0] != 'w') {
        errno = EINVAL_DOS;
        return nullptr;
    }
    dos_file* slot = nullptr;
    for (auto& s : open_files)
        if (!s.used) slot = &s;
    if (!slot) {
        errno = EINVAL_DOS;
        return nullptr;
    }
    real::regs r;
    r.ax = 0x3C00;  // create or truncate, normal attributes
    if (!real::name_call(r, name_a, path)) return nullptr;
    slot->used = true;
    slot->handle = r.ax;
    return slot;
}

int fclose(FILE* f) {
    if (!f) return -1;
    real::regs r;
    r.ax = 0x3E00;
    r.bx = f->handle;
    bool ok = real::dos(r);
    f->used = false;
    if (ok) return 0;
    real::set_dos_error(r.ax);
    return -1;
}

}  // namespace bp

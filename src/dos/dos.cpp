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

}  // namespace real

namespace {

char name_a[128], name_b[128];
ffblk dta;

const char* near_copy(char* buf, const char* s) {
    std::size_t n = std::strlen(s);
    if (n > 127) n = 127;
    std::memcpy(buf, s, n);
    buf[n] = 0;
    return buf;
}

// One name in DS:DX: 0, or -1 with errno.
int name_service(std::uint16_t ax, const char* path, std::uint16_t cx = 0) {
    real::regs r;
    r.ax = ax;
    r.cx = cx;
    r.dx = real::near_offset(near_copy(name_a, path));
    if (real::dos(r)) return 0;
    real::set_dos_error(r.ax);
    return -1;
}

void set_dta() {
    real::regs r;
    r.ax = 0x1A00;
    r.dx = real::near_offset(&dta);
    real::dos(r);
}

struct dos_file_slot {
    dos_file file;
    std::FILE handle;
    bool used;
};
dos_file_slot open_files[4];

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
    static char buf[64];
    real::regs r;
    r.ax = 0x4700;
    r.dx = static_cast<std::uint16_t>(drive & 0xFF);
    r.si = real::near_offset(buf);
    if (!real::dos(r)) {
        real::set_dos_error(r.ax);
        return -1;
    }
    std::strcpy(dir, buf);
    return 0;
}

int chdir(const char* path) { return name_service(0x3B00, path); }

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
    return 0;
}

// A DOS directory read is one disk's worth at most: nothing to show meanwhile.
void set_slow_read(void (*)()) {}

std::uint64_t ffblk_size(const ffblk& blk) { return static_cast<std::uint32_t>(blk.ff_fsize); }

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
    r.dx = real::near_offset(near_copy(name_a, oldname));
    r.di = real::near_offset(near_copy(name_b, newname));  // ES:DI; ES is the image's segment
    if (real::dos(r)) return 0;
    real::set_dos_error(r.ax);
    return -1;
}

int access(const char* path, int) { return name_service(0x4300, path); }

FILE* fopen(const char* path, const char* mode) {
    if (!mode || mode[0] != 'w') {
        errno = EINVAL_DOS;
        return nullptr;
    }
    dos_file_slot* slot = nullptr;
    for (auto& s : open_files)
        if (!s.used) slot = &s;
    if (!slot) {
        errno = EINVAL_DOS;
        return nullptr;
    }
    real::regs r;
    r.ax = 0x3C00;  // create or truncate, normal attributes
    r.dx = real::near_offset(near_copy(name_a, path));
    if (!real::dos(r)) {
        real::set_dos_error(r.ax);
        return nullptr;
    }
    slot->used = true;
    slot->handle.handle = r.ax;
    slot->file.host = &slot->handle;
    return &slot->file;
}

int fclose(FILE* f) {
    if (!f) return -1;
    real::regs r;
    r.ax = 0x3E00;
    r.bx = f->host->handle;
    bool ok = real::dos(r);
    for (auto& s : open_files)
        if (&s.file == f) s.used = false;
    if (ok) return 0;
    real::set_dos_error(r.ax);
    return -1;
}

}  // namespace bp

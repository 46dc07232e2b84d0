// DOS file handles over int 21h, and the text of DOS files: code page 866
// as it stands.
#include "pc/dos_handles.h"

#include <cerrno>

#include "dos/real.h"
#include "pc/dos.h"
#include "pc/file_text.h"

namespace bp {

// The name goes to DOS from the stack, which is in the image's segment.
int open(const char* path, int access) {
    char near_name[real::name_buffer];
    real::regs r;
    r.ax = static_cast<std::uint16_t>(0x3D00 | (access & 0xFF));
    return real::name_call(r, near_name, path) ? r.ax : -1;
}

// DOS reads to DS:DX: the buffer may lie in a heap block above the image,
// so DS is its own paragraph for the call.
int read(int handle, void* buf, unsigned len) {
    std::uint32_t linear = real::linear_of(buf);
    std::uint16_t ax = 0x3F00, seg = static_cast<std::uint16_t>(linear >> 4);
    std::uint16_t dx = static_cast<std::uint16_t>(linear & 15), cx = static_cast<std::uint16_t>(len);
    unsigned char carry;
    asm volatile("push %%ds\n\tmov %[seg], %%ds\n\tint $0x21\n\tpop %%ds\n\tsetc %[carry]"
                 : [carry] "=qm"(carry), "+a"(ax), "+c"(cx), "+d"(dx)
                 : "b"(static_cast<std::uint16_t>(handle)), [seg] "S"(seg)
                 : "cc", "memory");
    if (!carry) return ax;
    real::set_dos_error(ax);
    return -1;
}

long lseek(int handle, long offset, int whence) {
    real::regs r;
    r.ax = static_cast<std::uint16_t>(0x4200 | (whence & 0xFF));
    r.bx = static_cast<std::uint16_t>(handle);
    r.cx = static_cast<std::uint16_t>(static_cast<unsigned long>(offset) >> 16);
    r.dx = static_cast<std::uint16_t>(offset);
    if (!real::dos(r)) {
        real::set_dos_error(r.ax);
        return -1;
    }
    unsigned long at = (static_cast<unsigned long>(r.dx) << 16) | r.ax;
    // A file past 2 GB is read as far as a long reaches.
    return at > 0x7FFFFFFFul ? 0x7FFFFFFFl : static_cast<long>(at);
}

int close(int handle) {
    real::regs r;
    r.ax = 0x3E00;
    r.bx = static_cast<std::uint16_t>(handle);
    if (real::dos(r)) return 0;
    real::set_dos_error(r.ax);
    return -1;
}

int file_char(const unsigned char* text, int, unsigned char* shown) {
    *shown = text[0];
    return 1;
}

int file_spelling(unsigned char c, unsigned char* out) {
    out[0] = c;
    return 1;
}

}  // namespace bp

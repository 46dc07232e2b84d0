// The real machine under the DOS build: software interrupts with the
// registers they take, and the flat addressing the program runs in.
//
// The program is one .COM image: code, data and stack inside its own 64 KB
// segment, with DS = ES = SS = CS, and its read-only data right after the
// stack, which may reach past 64 KB (com.ld). The processor's data segments
// have a 4 GB limit (set up at start, see start.S), so a 32-bit offset from
// the image's base reaches every byte of the first megabyte: the read-only
// data, the video buffer, and heap blocks that DOS hands out above the
// image. DOS takes only offsets below 64 KB: texts and names go to it
// through copies in the segment (near_copy).
#pragma once
#include <cstddef>
#include <cstdint>

namespace bp::real {

struct regs {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
};

// Runs interrupt N with the registers; true when it returned with the carry
// flag clear (a DOS service that succeeded).
template <unsigned char N>
inline bool interrupt(regs& r) {
    unsigned char carry;
    asm volatile("int %[n]\n\tsetc %[carry]"
                 : [carry] "=qm"(carry), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di)
                 : [n] "i"(N)
                 : "cc", "memory");
    return !carry;
}

// The same, for services that answer in the zero flag (a BIOS key check).
template <unsigned char N>
inline bool interrupt_zero(regs& r) {
    unsigned char zero;
    asm volatile("int %[n]\n\tsetz %[zero]"
                 : [zero] "=qm"(zero), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di)
                 : [n] "i"(N)
                 : "cc", "memory");
    return zero;
}

inline bool dos(regs& r) { return interrupt<0x21>(r); }

// The image's segment (that of the PSP); its base is that times 16.
inline std::uint16_t image_segment() {
    std::uint16_t cs;
    asm("movw %%cs, %0" : "=r"(cs));
    return cs;
}

// A flat pointer to the linear address, and back.
inline void* at_linear(std::uint32_t linear) {
    return reinterpret_cast<void*>(linear - (std::uint32_t{image_segment()} << 4));
}
inline std::uint32_t linear_of(const void* p) {
    return reinterpret_cast<std::uint32_t>(p) + (std::uint32_t{image_segment()} << 4);
}
// A pointer DOS can take as DS:offset: inside the image's own segment.
inline std::uint16_t near_offset(const void* p) {
    return static_cast<std::uint16_t>(reinterpret_cast<std::uint32_t>(p));
}

// DOS error of the last failed service, numbered as the runtime numbers it,
// into errno.
void set_dos_error(std::uint16_t code);

// Names go to DOS through buffers of the image's segment (DS:DX), of this
// size. near_copy puts s into buf; null with errno when it does not fit.
constexpr std::size_t name_buffer = 128;
const char* near_copy(char* buf, std::size_t size, const char* s);
// Runs the service in r with name in DS:DX (through buf); false with errno.
bool name_call(regs& r, char (&buf)[name_buffer], const char* name);

// Gives the data segments their 4 GB limit (again: a child may have left
// them at 64 KB); false where the processor cannot (virtual-8086 mode). While
// the shell runs, the guard of flat.S sets them again whenever they are lost;
// the way out (start.S) gives back the 64 KB limit for what runs after us.
extern "C" int flat_mode_on();
// Says that the limits cannot be had again and ends the program.
[[noreturn]] void flat_mode_lost();
// Set by the program's int 23h and int 24h handlers (break_error.S): DOS saw
// Ctrl-Break (or Ctrl-C under BREAK ON), or met a critical disk error and was
// answered "fail" (or "ignore" where fail is not allowed). Whoever reads one
// clears it.
extern "C" volatile unsigned char dos_break_seen, dos_critical_seen;
// Runs the program file (DS offset of its name) with the DOS exec parameter
// block (DS offset) and waits; 0, or minus the DOS error.
// Written in assembly, which takes its arguments from the stack (the build
// passes them in registers elsewhere).
extern "C" __attribute__((regparm(0))) int dos_exec(std::uint16_t path, std::uint16_t params);

}  // namespace bp::real

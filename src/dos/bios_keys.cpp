// The program's key source: the BIOS keyboard, int 16h.
#include "dos/key_source.h"
#include "dos/real.h"

namespace bp {

void key_source_start() {}

std::uint16_t key_source_take() {
    real::regs r;
    r.ax = 0x0000;
    real::interrupt<0x16>(r);
    return r.ax;
}

bool key_source_peek(std::uint16_t& code) {
    real::regs r;
    r.ax = 0x0100;
    if (real::interrupt_zero<0x16>(r)) return false;
    code = r.ax;
    return true;
}

int key_source_shifts() {
    real::regs r;
    r.ax = 0x0200;
    real::interrupt<0x16>(r);
    return r.ax & 0xFF;
}

void key_source_exit() {}

}  // namespace bp

// The program's key source: the BIOS keyboard, int 16h, and the mouse
// driver, int 33h, where one is loaded.
#include "dos/key_source.h"
#include "dos/real.h"

namespace bp {

namespace {

bool mouse_driver = false;  // found and reset at start

struct mouse_regs {
    std::uint16_t ax, bx = 0, cx = 0, dx = 0;
};

// The one call of the driver: function r.ax, its answer in r. Its own few
// registers rather than all of real::regs: the image has little room.
void mouse(mouse_regs& r) {
    if (mouse_driver) asm volatile("int $0x33" : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx) : : "si", "di", "cc", "memory");
}

// A press of the left or else the right button since the last look: the
// cell of its last press (the driver counts text cells as 8 by 8 pixels).
// Only for a driver that was found.
bool pressed(mouse_event& ev) {
    for (std::uint16_t button = 0; button < 2; ++button) {
        mouse_regs r{5, button};
        mouse(r);
        if (r.bx == 0) continue;
        ev.kind = button == 0 ? mouse_event::left : mouse_event::right;
        ev.x = static_cast<unsigned char>(r.cx / 8 + 1);
        ev.y = static_cast<unsigned char>(r.dx / 8 + 1);
        return true;
    }
    return false;
}

void pointer(std::uint16_t function) {  // 1 shows it, 2 hides it
    mouse_regs r{function};
    mouse(r);
}

}  // namespace

// Called by the driver at a press of the left or right button while a wait
// lasts: it puts the mouse's key into the BIOS's buffer, so that the BIOS's
// own wait for a key ends with it (and the program stays in that wait, as
// every key source under it expects).
extern "C" void bp_mouse_hook();
asm(".section .text.bp_mouse_hook, \"ax\"\n"
    "bp_mouse_hook:\n"
    "\tpushw %ax\n\tpushw %cx\n"
    "\tmovb $0x05, %ah\n\tmovw $0x017F, %cx\n\tint $0x16\n"
    "\tpopw %cx\n\tpopw %ax\n\tlretw\n"
    ".previous\n");

namespace {

// The hook's key: the Esc key's scan code with DEL, which no key gives and
// which types nothing; a scan code above 84h would be dropped by the
// BIOS's wait (function 00h passes only the keys of an 84-key keyboard).
constexpr std::uint16_t mouse_key = 0x017F;

// The hook for the presses in mask (0: none); ES is the image's segment.
void hook(std::uint16_t mask) {
    mouse_regs r{0x0C, 0, mask, static_cast<std::uint16_t>(reinterpret_cast<std::uint32_t>(&bp_mouse_hook))};
    mouse(r);
}

}  // namespace

// No vector, no driver: an int 33h then would jump to nowhere.
void key_source_start() {
    if (*static_cast<volatile std::uint32_t*>(real::at_linear(0x33 * 4)) == 0) return;
    mouse_driver = true;
    mouse_regs r{0};
    mouse(r);
    mouse_driver = r.ax == 0xFFFF;
}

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

// The pointer and the hook are there only while the wait lasts: the shell
// draws after it (a cell written under a shown pointer would get its mark
// back later), and a program run meanwhile must not get the mouse's key.
// Presses made while the program was busy are no answer, as keys are not.
bool key_source_take_any(std::uint16_t& code, mouse_event& ev) {
    if (mouse_driver) {
        while (pressed(ev)) {}
        hook(0x0A);  // left and right presses
        pointer(1);
    }
    code = key_source_take();
    if (!mouse_driver) return false;
    pointer(2);
    hook(0);
    if (code != mouse_key) return false;
    code = 0;  // a press the driver no longer knows of: nothing
    return pressed(ev);
}

int key_source_shifts() {
    real::regs r;
    r.ax = 0x0200;
    real::interrupt<0x16>(r);
    return r.ax & 0xFF;
}

void key_source_exit() {}

}  // namespace bp

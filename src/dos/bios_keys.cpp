// The program's key source: the BIOS keyboard, int 16h, and the mouse
// driver, int 33h, where one is loaded.
#include "dos/key_source.h"
#include "dos/real.h"

namespace bp {

namespace {

int mouse_driver = -1;  // not yet looked for; then 0 or 1

bool mouse(real::regs& r) {
    if (mouse_driver < 0) {
        // No vector, no driver: an int 33h then would jump to nowhere.
        bool vector = *static_cast<volatile std::uint32_t*>(real::at_linear(0x33 * 4)) != 0;
        real::regs reset;
        if (vector) real::interrupt<0x33>(reset);
        mouse_driver = reset.ax == 0xFFFF;
    }
    if (mouse_driver) real::interrupt<0x33>(r);
    return mouse_driver;
}

// Presses of the button (0 left, 1 right) since the last look: the cell of
// the last one (the driver counts text cells as 8 by 8 pixels).
bool pressed(int button, mouse_event& ev) {
    real::regs r;
    r.ax = 5;
    r.bx = static_cast<std::uint16_t>(button);
    if (!mouse(r) || r.bx == 0) return false;
    ev.kind = button == 0 ? mouse_event::left : mouse_event::right;
    ev.x = static_cast<unsigned char>(r.cx / 8 + 1);
    ev.y = static_cast<unsigned char>(r.dx / 8 + 1);
    return true;
}

void pointer(bool shown) {
    real::regs r;
    r.ax = shown ? 1 : 2;
    mouse(r);
}

}  // namespace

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

// The pointer shows only while the wait lasts: the shell draws after it,
// and a cell written under a shown pointer would get its mark back later.
// Presses made while the program was busy are no answer, as keys are not.
bool key_source_take_any(std::uint16_t& code, mouse_event& ev) {
    if (!pressed(0, ev) && !mouse_driver) {
        code = key_source_take();
        return false;
    }
    pressed(1, ev);
    pointer(true);
    bool clicked = false;
    while (!key_source_peek(code) && !clicked) clicked = pressed(0, ev) || pressed(1, ev);
    pointer(false);
    if (!clicked) code = key_source_take();
    return clicked;
}

int key_source_shifts() {
    real::regs r;
    r.ax = 0x0200;
    real::interrupt<0x16>(r);
    return r.ax & 0xFF;
}

void key_source_exit() {}

}  // namespace bp

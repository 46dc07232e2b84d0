// The machine's keys of pc/key_machine.h on a DOS machine, over a key
// source (key_source.h). Waiting for a key is when the hardware cursor is
// put where the console's cursor is and the beeps written meanwhile sound.
// Ctrl-Break reaches the shell as Ctrl-C, the key that stops a walk: noted
// by DOS's int 23h (under BREAK ON, and where DOS read a typed Ctrl-C), or
// as the empty key 0000h the BIOS puts in its buffer for Ctrl-Break.
#include "pc/keyboard.h"

#include "dos/key_source.h"
#include "dos/real.h"
#include "pc/console.h"
#include "pc/key_machine.h"

namespace bp {

namespace {

unsigned beeps_sounded = 0;
constexpr std::uint16_t ctrl_c = 0x2E03;

std::uint16_t as_shell_key(std::uint16_t code) { return code == 0 ? ctrl_c : code; }

}  // namespace

std::uint16_t take_key(bool) {
    present();
    if (real::dos_break_seen) {
        real::dos_break_seen = 0;
        return ctrl_c;
    }
    return as_shell_key(key_source_take());
}

bool peek_key(std::uint16_t& code) {
    if (real::dos_break_seen) {
        code = ctrl_c;
        return true;
    }
    if (!key_source_peek(code)) return false;
    code = as_shell_key(code);
    return true;
}

int key_shifts() { return key_source_shifts(); }

void reset_keys() {}

// A PC keyboard gives its keys one at a time, and a wait takes each as it
// comes: a key still waiting here came while the program was busy.
void drop_busy_keys() {
    real::dos_break_seen = 0;
    std::uint16_t code;
    while (key_source_peek(code)) key_source_take();
}

bool refusal_beeps() { return true; }

void present() {
    int col, row;
    console_cursor(col, row);
    real::regs r;
    r.ax = 0x0200;
    r.dx = static_cast<std::uint16_t>(row << 8 | col);
    real::interrupt<0x10>(r);
    for (unsigned n = console_beeps(); beeps_sounded != n; ++beeps_sounded) {
        r = {};
        r.ax = 0x0E07;  // the BIOS teletype sounds BEL without writing it
        real::interrupt<0x10>(r);
    }
}

}  // namespace bp

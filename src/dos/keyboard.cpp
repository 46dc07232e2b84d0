// The BIOS keyboard of pc/keyboard.h on a DOS machine, over a key source
// (key_source.h). Waiting for a key is when the hardware cursor is put where
// the console's cursor is and the beeps written meanwhile sound.
#include "pc/keyboard.h"

#include "dos/key_source.h"
#include "dos/real.h"
#include "pc/console.h"

namespace bp {

namespace {

int pending_scan = -1;  // second half of an extended key read by getch
unsigned beeps_sounded = 0;

std::uint16_t take() {
    present();
    return key_source_take();
}

}  // namespace

// Nothing stands in front of a real PC: the screen is the video buffer.
void set_front_end(front_end*) {}
front_end* current_front_end() { return nullptr; }

int bioskey(int cmd) {
    if (cmd == 0) return take();
    if (cmd == 1) {
        std::uint16_t code;
        return key_source_peek(code) ? code : 0;
    }
    return key_source_shifts();
}

int kbhit() {
    std::uint16_t code;
    return pending_scan >= 0 || key_source_peek(code);
}

// A PC keyboard gives its keys one at a time, and a wait takes each as it
// comes: a key still waiting here came while the program was busy.
void drop_busy_keys() {
    std::uint16_t code;
    while (key_source_peek(code)) key_source_take();
}

bool refusal_beeps() { return true; }

int getch() {
    if (pending_scan >= 0) {
        int s = pending_scan;
        pending_scan = -1;
        return s;
    }
    std::uint16_t code = take();
    int ch = code & 0xFF, scan = code >> 8;
    // 0xE0 with a scan code is a grey key; with none it is the letter 'р'.
    if (ch == 0 || (ch == 0xE0 && scan != 0)) {
        pending_scan = scan;
        return 0;
    }
    return ch;
}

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

void keyboard_reset() { pending_scan = -1; }

}  // namespace bp

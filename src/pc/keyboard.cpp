// The keyboard functions over the machine's keys (pc/key_machine.h).
#include "pc/keyboard.h"

#include "pc/key_machine.h"

namespace bp {

namespace {
int pending_scan = -1;  // second half of an extended key read by getch
}  // namespace

int bioskey(int cmd) {
    if (cmd == 0) return take_key(false);
    if (cmd == 1) {
        std::uint16_t code;
        return peek_key(code) ? code : 0;
    }
    return key_shifts();
}

int kbhit() {
    std::uint16_t code;
    return pending_scan >= 0 || peek_key(code);
}

int getch() {
    if (pending_scan >= 0) {
        int s = pending_scan;
        pending_scan = -1;
        return s;
    }
    std::uint16_t code = take_key(true);
    int ch = code & 0xFF, scan = code >> 8;
    // 0xE0 with a scan code is a grey key; with none it is the letter 'р'.
    if (ch == 0 || (ch == 0xE0 && scan != 0)) {
        pending_scan = scan;
        return 0;
    }
    return ch;
}

void keyboard_reset() {
    pending_scan = -1;
    reset_keys();
}

}  // namespace bp

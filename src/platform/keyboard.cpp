/*
 * Key codes wait in one queue that the front end fills, and bioskey, kbhit and getch read from it.
 * kbhit and bioskey(1) only poll, while bioskey(0) and getch remove a key through take_key and may
 * block. getch also keeps half of an extended key in pending_scan between calls.
 */
#include "platform/keyboard.h"

namespace bp {

namespace {
front_end* front = nullptr;
key_queue keys;
int pending_scan = -1;  // second half of an extended key read by getch

void fill_waiting() {
    if (keys.empty() && front) front->poll_keys(keys);
}

// Presents the screen before blocking, so what was drawn shows during the wait. Throws
// machine_halt when no key can come.
std::uint16_t take_key() {
    if (keys.empty()) {
        if (front) front->present();
        if (!front || !front->wait_keys(keys) || keys.empty()) throw machine_halt{};
    }
    std::uint16_t k = keys.front();
    keys.pop_front();
    return k;
}
}  // namespace

void set_front_end(front_end* f) { front = f; }
front_end* current_front_end() { return front; }

int bioskey(int cmd) {
    if (cmd == 0) return take_key();
    if (cmd == 1) {
        fill_waiting();
        return keys.empty() ? 0 : keys.front();
    }
    return 0;
}

int kbhit() {
    if (pending_scan >= 0) return 1;
    fill_waiting();
    return !keys.empty();
}

int getch() {
    if (pending_scan >= 0) {
        int s = pending_scan;
        pending_scan = -1;
        return s;
    }
    std::uint16_t k = take_key();
    // Code 0x3B00 returns 0 now and 0x3B on the next call.
    if ((k & 0xFF) == 0 || (k & 0xFF) == 0xE0) {
        pending_scan = k >> 8;
        return 0;
    }
    return k & 0xFF;
}

void present() {
    if (front) front->present();
}

void push_key(std::uint16_t code) { keys.push_back(code); }

void keyboard_reset() {
    keys.clear();
    pending_scan = -1;
}

}  // namespace bp

#include "pc/keyboard.h"

#include <algorithm>

namespace bp {

namespace {
front_end* front = nullptr;
key_queue keys;
int pending_scan = -1;     // second half of an extended key read by getch
unsigned last_paste = 0;   // paste of the key last taken, 0 when typed
unsigned beeped_paste = 0; // the last paste a refusal has beeped for
// Keys at the queue's front that came in the last wait, together with the
// key taken from it; those behind them came while the program was busy.
std::size_t waited = 0;

void fill_waiting() {
    if (keys.empty() && front) front->poll_keys(keys);
}

key_event take_event() {
    if (keys.empty()) {
        if (front) front->present();
        if (!front || !front->wait_keys(keys) || keys.empty()) throw machine_halt{};
        waited = keys.size();
    }
    key_event k = keys.front();
    keys.pop_front();
    if (waited > 0) --waited;
    last_paste = k.paste;
    return k;
}
}  // namespace

void set_front_end(front_end* f) { front = f; }
front_end* current_front_end() { return front; }

int bioskey(int cmd) {
    if (cmd == 0) return take_event().code;
    if (cmd == 1) {
        fill_waiting();
        return keys.empty() ? 0 : keys.front().code;
    }
    return 0;
}

int kbhit() {
    if (pending_scan >= 0) return 1;
    fill_waiting();
    return !keys.empty();
}

void drop_busy_keys() {
    if (front) front->poll_keys(keys);
    auto busy = keys.begin() + static_cast<long>(waited);
    keys.erase(std::remove_if(busy, keys.end(), [](const key_event& k) { return k.paste == 0; }), keys.end());
}

bool refusal_beeps() {
    if (last_paste == 0) return true;
    if (last_paste == beeped_paste) return false;
    beeped_paste = last_paste;
    return true;
}

int getch() {
    if (pending_scan >= 0) {
        int s = pending_scan;
        pending_scan = -1;
        return s;
    }
    key_event k;
    do k = take_event();
    while (k.paste != 0);  // a question is answered by a key, not by pasted text
    int ch = k.code & 0xFF, scan = k.code >> 8;
    // 0xE0 with a scan code is a grey key; with none it is the letter 'р'.
    if (ch == 0 || (ch == 0xE0 && scan != 0)) {
        pending_scan = scan;
        return 0;
    }
    return ch;
}

void present() {
    if (front) front->present();
}

void keyboard_reset() {
    keys.clear();
    pending_scan = -1;
    last_paste = beeped_paste = 0;
    waited = 0;
}

}  // namespace bp

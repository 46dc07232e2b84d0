// The host's BIOS keys: one queue that the front end fills.
#include <algorithm>

#include "host/pc/front_end.h"
#include "pc/key_machine.h"

namespace bp {

namespace {
front_end* front = nullptr;
key_queue keys;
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

std::uint16_t take_key(bool typed_only) {
    key_event k = take_event();
    while (typed_only && k.paste != 0) k = take_event();
    return k.code;
}

bool peek_key(std::uint16_t& code) {
    fill_waiting();
    if (keys.empty()) return false;
    code = keys.front().code;
    return true;
}

int key_shifts() { return 0; }

void reset_keys() {
    keys.clear();
    last_paste = beeped_paste = 0;
    waited = 0;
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

void present() {
    if (front) front->present();
}

}  // namespace bp

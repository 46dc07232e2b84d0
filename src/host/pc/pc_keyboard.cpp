// The host's BIOS keys: one queue that the front end fills, the mouse's
// acts among the keys in the order they came.
#include <algorithm>
#include <chrono>

#include "host/pc/front_end.h"
#include "pc/key_machine.h"
#include "pc/mouse.h"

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

// The last left press, for telling a double click.
std::chrono::steady_clock::time_point last_left{};
mouse_event last_left_at{};

bool is_mouse(const key_event& k) { return k.code == bios_key::mouse; }

// A key read that does not take the mouse passes over what it did.
void drop_front_mouse() {
    while (!keys.empty() && is_mouse(keys.front())) {
        keys.pop_front();
        if (waited > 0) --waited;
    }
}

void tell_double(mouse_event& ev) {
    if (ev.kind != mouse_event::left) return;
    auto now = std::chrono::steady_clock::now();
    bool same_cell = last_left_at.x == ev.x && last_left_at.y == ev.y;
    if (last_left_at.kind == mouse_event::left && same_cell && now - last_left < std::chrono::milliseconds(double_click_ms)) {
        ev.kind = mouse_event::double_left;
        last_left_at = {};  // a third press begins a new pair
        return;
    }
    last_left = now;
    last_left_at = ev;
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
    if (front) front->want_mouse(false);
    key_event k = take_event();
    while (is_mouse(k) || (typed_only && k.paste != 0)) k = take_event();
    return k.code;
}

int key_or_mouse(mouse_event& ev, bool typed_only) {
    if (front) front->want_mouse(true);
    key_event k = take_event();
    while (typed_only && k.paste != 0) k = take_event();
    if (!is_mouse(k)) return k.code;
    ev = k.mouse;
    tell_double(ev);
    return bios_key::mouse;
}

bool peek_key(std::uint16_t& code) {
    drop_front_mouse();
    fill_waiting();
    drop_front_mouse();
    if (keys.empty()) return false;
    code = keys.front().code;
    return true;
}

int key_shifts() { return 0; }

void reset_keys() {
    keys.clear();
    last_paste = beeped_paste = 0;
    waited = 0;
    last_left_at = {};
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

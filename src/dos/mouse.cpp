// The mouse of pc/mouse.h on a DOS machine: what the key source's mouse
// driver saw (dos/key_source.h), a double click told by the BIOS clock.
#include "pc/mouse.h"

#include "dos/key_source.h"
#include "dos/real.h"
#include "pc/keyboard.h"

namespace bp {

namespace {

constexpr std::uint32_t bios_ticks = 0x46C;  // 18.2 a second since midnight
constexpr std::uint32_t double_ticks = double_click_ms * 182 / 10000 + 1;
std::uint32_t last_left = 0;
mouse_event last_left_at{};

void tell_double(mouse_event& ev) {
    if (ev.kind != mouse_event::left) return;
    std::uint32_t now = *static_cast<volatile std::uint32_t*>(real::at_linear(bios_ticks));
    if (last_left_at == ev && now - last_left <= double_ticks) {
        ev.kind = mouse_event::double_left;
        last_left_at = {};
        return;
    }
    last_left = now;
    last_left_at = ev;
}

}  // namespace

// No answer here needs Ctrl-Break (the walks look for it with their own
// key reads), so its empty key and DOS's note of it are left as they come.
int key_or_mouse(mouse_event& ev, bool) {
    present();
    std::uint16_t code;
    if (!key_source_take_any(code, ev)) return code;
    tell_double(ev);
    return bios_key::mouse;
}

}  // namespace bp

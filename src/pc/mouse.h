// The mouse, where the machine has one: a key read that also answers with
// what the mouse did. Only such a read asks for the mouse (the terminal's
// reports on the host, the driver's pointer on DOS); every other key read
// leaves it off, so a screen that knows nothing of the mouse never gets it.
#pragma once
#include <cstdint>

namespace bp {

// What the mouse did, in the screen's cells as the console counts them
// (1-based). A press counts; releases and moves do not.
struct mouse_event {
    enum kind_t : unsigned char { none, left, right, double_left, wheel_up, wheel_down };
    kind_t kind = none;
    unsigned char x = 0, y = 0;
    bool operator==(const mouse_event&) const = default;
};

namespace bios_key {
// The answer of key_or_mouse for a mouse act: no BIOS key has this code.
constexpr std::uint16_t mouse = 0xFF00;
}  // namespace bios_key

// Waits for a key or a mouse act, the screen shown first. A key gives its
// BIOS code (as bioskey(0)); a mouse act gives bios_key::mouse, with ev
// filled. A second left press on the same cell soon after the first is
// double_left. typed_only: a pasted key is no answer, and is skipped.
int key_or_mouse(mouse_event& ev, bool typed_only = false);

// How soon a second press makes a double click, in ms.
constexpr int double_click_ms = 400;

}  // namespace bp

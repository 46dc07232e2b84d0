// What stands in front of the host's virtual PC: a screen to show and keys
// to take (the terminal view, or a script of keys), and the queue of keys
// it fills, from which the BIOS keyboard of pc/keyboard.h reads.
#pragma once
#include <cstdint>
#include <deque>

#include "pc/keyboard.h"
#include "pc/mouse.h"
#include "pc/video.h"

namespace bp {

// A key as the front end hands it over: the BIOS code, and the number of
// the paste it came in (0 for a key typed on the keyboard). A paste is one
// act of the user, so the drain of keys typed while busy leaves it alone.
struct key_event {
    std::uint16_t code = 0;
    unsigned paste = 0;
    mouse_event mouse{};  // with the code bios_key::mouse: what the mouse did
    bool operator==(const key_event&) const = default;
};
using key_queue = std::deque<key_event>;

// What stands in front of the virtual PC: a screen to show and keys to take.
class front_end {
public:
    virtual ~front_end() = default;
    // Shows the video buffer (changed cells only) and the cursor.
    virtual void present() = 0;
    // Blocks until at least one key is queued, and queues every key that
    // arrived with it; false when no key will ever come (a script ran out),
    // which halts the machine.
    virtual bool wait_keys(key_queue& q) = 0;
    // Queues the keys that have arrived, without waiting: outside a wait,
    // keys that came while the program was busy.
    virtual void poll_keys(key_queue& q) = 0;
    // Whether the program's key wait takes the mouse: the reports are asked
    // for (at the next present) only while it does, and never while a child
    // has the terminal.
    virtual void want_mouse(bool) {}
    // The terminal's input descriptor while a child runs and takes the keys
    // raw; -1 when there is no terminal.
    virtual int raw_input_fd() { return -1; }
    // A child is about to take (true) or has given back (false) the terminal.
    virtual void child_running(bool) {}
    // What the running child asked of its terminal: the cursor shown or
    // hidden, and the mouse reports it wants (0 none, 1 clicks, 2 drags
    // too, 3 every move). Until the child gives the terminal back.
    virtual void child_modes(bool /*cursor_visible*/, int /*mouse_mode*/) {}
    // How many rows a child's terminal has now: the last rows of the PC's
    // screen that are shown (all 25, or 24 where the terminal has no more).
    virtual int child_rows() { return screen_rows; }
};

void set_front_end(front_end* f);
front_end* current_front_end();

// Thrown by a key read when the front end will give no more keys (its
// source has ended): the machine stops where it is.
struct machine_halt {};

}  // namespace bp

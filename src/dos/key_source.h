// Where the DOS build's keys come from: the BIOS, or whatever other source
// of key codes a program links in its place. The machine's keys of
// pc/key_machine.h are written over these, once.
#pragma once
#include <cstdint>

#include "pc/mouse.h"

namespace bp {

// Called once before the shell starts.
void key_source_start();
// Waits for a key and takes it. The screen is as the user sees it now.
std::uint16_t key_source_take();
// True, with the code, while a key waits; the key stays.
bool key_source_peek(std::uint16_t& code);
// Waits for a key or a press of the mouse's buttons, where the source has
// a mouse: true with ev filled for a press (its cell), false with the key.
bool key_source_take_any(std::uint16_t& code, mouse_event& ev);
// The BIOS shift state (int 16h function 2).
int key_source_shifts();
// Called by exit before the program ends.
void key_source_exit();

}  // namespace bp

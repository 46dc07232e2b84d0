// The machine's side of the BIOS keyboard, which each machine writes its
// own way (the host's key queue, the DOS BIOS); pc/keyboard.cpp builds the
// keyboard functions of pc/keyboard.h over it, once for both.
#pragma once
#include <cstdint>

namespace bp {

// Waits for a key and takes it; the screen is shown first. typed_only: a
// pasted key is no answer to a question, and is skipped.
std::uint16_t take_key(bool typed_only);
// True, with the code, while a key waits; the key stays.
bool peek_key(std::uint16_t& code);
// The BIOS shift state (int 16h function 2).
int key_shifts();
// Power-on state of the machine's keys: none waiting.
void reset_keys();

}  // namespace bp

// Scan codes of the US keyboard layout, which the BIOS puts in the high byte
// of a key code.
#pragma once
#include <cstdint>

namespace bp {

// Scan code of a printable ASCII character (shifted or not); 0 for others.
int us_scan_code(char c);
// The character Shift gives on the key of c; c itself where Shift changes
// nothing.
char us_shifted(char c);
// The BIOS key code of a printable ASCII character.
std::uint16_t ascii_key(char c);
// The BIOS key code of a keypad key that types c (NumLock on): the keypad's
// own scan code, so that keypad + - * are told from the typed characters.
std::uint16_t keypad_key(char c);

}  // namespace bp

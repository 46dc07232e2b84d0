// The BIOS key codes the shell acts on (scan code high, character low), as
// a DOS keyboard driver gives them: the one place that names them.
#pragma once
#include <cstdint>

namespace bp::bios_key {

constexpr std::uint16_t esc = 0x011B, backspace = 0x0E08, enter = 0x1C0D, ctrl_enter = 0x1C0A, ctrl_o = 0x180F,
                        ctrl_r = 0x1312;
constexpr std::uint16_t f1 = 0x3B00, f2 = 0x3C00, f3 = 0x3D00, f4 = 0x3E00, f5 = 0x3F00, f6 = 0x4000, f7 = 0x4100,
                        f8 = 0x4200, f9 = 0x4300, f10 = 0x4400;
constexpr std::uint16_t home = 0x4700, up = 0x4800, pgup = 0x4900, left = 0x4B00, right = 0x4D00, end = 0x4F00,
                        down = 0x5000, pgdn = 0x5100, insert = 0x5200;
// The file viewer's key: Alt-F3, and Shift-F3 where the terminal sends that.
constexpr std::uint16_t shift_f3 = 0x5600, alt_f3 = 0x6A00;
// Find by typing where the terminal cannot send Alt; the previous and the next command.
constexpr std::uint16_t ctrl_s = 0x1F13, ctrl_e = 0x1205, ctrl_x = 0x2D18;
// The keypad's grey + - * (their own scan codes, apart from the typed
// characters), and Alt with the point key.
constexpr std::uint16_t keypad_plus = 0x4E2B, keypad_minus = 0x4A2D, keypad_star = 0x372A, alt_point = 0x3400;

// A key that types its character (ASCII and the code page 866 letters a
// DOS keyboard driver types): the character byte is not a control code.
constexpr bool types_character(int key) { return (key & 0xFF) >= 0x20 && (key & 0xFF) != 0x7F; }

}  // namespace bp::bios_key

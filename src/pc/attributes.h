// The colours the shell draws in, as PC text attributes (background high
// nibble, foreground low nibble): the one place that names them.
#pragma once

namespace bp::attr {

constexpr unsigned char panel = 0x17;         // light grey on blue: frame, names, info pane
constexpr unsigned char cursor_bar = 0x2F;    // white on green: the entry under the cursor
constexpr unsigned char marked = 0x1E;        // yellow on blue: a marked entry
constexpr unsigned char command_row = 0x0F;   // white on black: the prompt and typed command
constexpr unsigned char user_screen = 0x07;   // light grey on black: what programs print
constexpr unsigned char key_bar = 0x20;       // black on green: the key labels
constexpr unsigned char key_number = 0x0D;    // light magenta on black: the key numbers
constexpr unsigned char dialog = 0x70;        // black on light grey: windows and boxes
constexpr unsigned char dialog_field = 0x07;  // light grey on black: a field, the chosen button
constexpr unsigned char shadow = 0x08;        // dark grey on black: the shadow of a window
constexpr unsigned char error_box = 0x40;     // black on red: an error box

}  // namespace bp::attr

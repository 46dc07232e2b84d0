// The key strings the terminal's own description (terminfo) promises, as
// curses programs read them: F1-F63, the cursor and editing keys with their
// modified forms, keypad Enter, Backspace and the tty's erase character.
#pragma once
#include "host/terminal/key_decoder.h"

namespace bp {

// From the description set up for the current terminal (setupterm or curses
// started); erase is the tty's VERASE byte (0 for none). Strings a person
// types as text (printable first bytes, CR, LF, Tab) are left out: those keep
// their meaning whatever the description says.
key_strings terminal_key_strings(unsigned char erase);

}  // namespace bp

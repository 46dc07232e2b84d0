// The bytes of the modes the shell asks the terminal for and gives back:
// made once the terminal's description is known, and kept where the
// signal handlers, which may not use the heap or curses, find them.
#pragma once
#include <cstddef>

namespace bp::terminal_modes {

// The keyboard modes, each of which a terminal that does not know it
// ignores. Keypad-transmit (smkx, from the description), so that the keys
// send the strings the description names. Kitty's progressive enhancement,
// level 1 (pushed, and popped again), and xterm's modifyOtherKeys, level 1:
// Ctrl-Enter comes as CSI 13;5u or CSI 27;5;13~ instead of a bare CR, while
// Ctrl-C and the other control keys still send their control bytes. Alt as
// an Esc before the key rather than the eighth bit (xterm's metaSendsEscape,
// saved and restored). And bracketed paste, so that a paste is told from
// typing.
inline char keys_on[128];
inline char keys_off[128];
// A child reads its keys as the emulator encodes them from the plain forms;
// a paste still comes marked, so that the child gets it marked if it asked.
inline char child_keys_on[128];
// After a child: as at start, but without saving again what is ours.
inline char keys_again[128];

// The mouse reports a child asked for (none, clicks, drags, every move),
// in the SGR form, which the decoder reads for any cell. The shell's own
// key waits that take the mouse ask for clicks.
inline constexpr const char* mouse_on[] = {"", "\x1b[?1000h\x1b[?1006h", "\x1b[?1002h\x1b[?1006h",
                                           "\x1b[?1003h\x1b[?1006h"};
inline constexpr char mouse_off[] = "\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[?1006l";
inline constexpr char cursor_hide[] = "\x1b[?25l";

// What curses sends on its way in (the alternate screen) and out (leave it,
// plain attributes, visible cursor).
inline char enter_sequence[128];
inline std::size_t enter_sequence_len = 0;
inline char exit_sequence[256];
inline std::size_t exit_sequence_len = 0;

// Makes all of the above from the terminal's description (curses set up).
void make_terminal_modes();

}  // namespace bp::terminal_modes

// The BIOS keyboard: 16-bit key codes (scan code high, character low) as
// the machine's keyboard gives them (on the host a queue that a front end
// fills, host/pc/front_end.h). Waiting for a key is the moment the screen is
// shown.
#pragma once
#include <cstdint>

namespace bp {

int bioskey(int cmd);  // 0: wait and take; 1: peek (0 if none); 2: shift state (0)
int kbhit();
int getch();           // extended keys give 0, then the scan code; pasted keys are no answer
// Discards the keys that arrived while the program was busy: after the key
// last taken came out of its wait (type-ahead, key repeat during a slow
// redraw). Keys that arrived together with it, while the program waited,
// stay and are taken in order; so does a paste.
void drop_busy_keys();
// The key last taken was refused (a line at its limit): true when that
// deserves a beep, which is every typed key but only the first of a paste.
bool refusal_beeps();
void present();        // shows the screen now (the front end's present)

// Power-on state of the keyboard: no key waiting.
void keyboard_reset();

}  // namespace bp

// Find by typing: Alt with a letter, or Ctrl-S and then letters, moves the
// cursor to the next entry whose name begins with what was typed.
#pragma once
#include "shell/loop_locals.h"

namespace bp {

// Alt with a letter (the BIOS gives it as the letter's scan code alone) or
// Ctrl-S: the keys that start a search.
bool starts_find(int key);
// The search, from the key in L.ch that started it, until a key ends it:
// L.ch is then that key, to act as usual, or 0 after Esc.
void quick_find(loop_locals& L);

}  // namespace bp

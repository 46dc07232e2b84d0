// The cursor's place and the marks across a refresh that reads the same
// directory again: they go back to their entries, found by name (a name
// the listing gave keeps naming its entry), not by index.
#pragma once
#include "shell/loop_locals.h"

namespace bp {

struct place {
    char name[13];  // the cursor entry's name; empty with no entry
    int index;      // its index, for when the entry has gone
    int first;      // the first visible entry
};

place remember_place();
// The cursor on its entry again, or on the one that now stands at its
// index; the visible range as it was where the cursor is still in it. The
// post-key step redraws the panel.
void restore_place(const place& p, loop_locals& L);

// The marked entries' names, then the marks on those of them still listed.
void remember_marks();
void restore_marks();

// Ctrl-R: reads the directory again, keeping the cursor and the marks.
void key_reread(loop_locals& L);

}  // namespace bp

// The cursor's place and the marks across a refresh that reads the same
// directory again: they go back to their entries, found by name (a name
// the listing gave keeps naming its entry), not by index; the cursor also
// by what the machine knows an entry by, so that it follows a rename.
#pragma once
#include "pc/dos.h"
#include "shell/loop_locals.h"

namespace bp {

struct place {
    char name[13];  // the cursor entry's name; empty with no entry
    bool known;     // id holds what the machine knows the entry by
    entry_id id;
    int index;      // its index, for when the entry has gone
    int first;      // the first visible entry
};

place remember_place();
// The cursor on its entry again, or on the one that now stands at its
// index; the visible range as it was where the cursor is still in it. The
// post-key step redraws the panel.
void restore_place(const place& p, loop_locals& L);
// The same after a whole redraw (a command, the editor, the user screen,
// the memory map), when the directory shown is still the one of p (was_path
// its full path then): the panel is drawn again at the place.
void keep_place_on_redraw(const place& p, const char* was_path);

// Before a child runs: the cursor's place is kept, and the entry array goes
// back to the heap, so that a child of a big directory gets as much memory
// as one of a small one (the redraw after it reads the listing again).
void give_back_listing();
// The place the redraw goes back to: the one kept by give_back_listing, else
// the cursor's now.
place place_before_redraw();

// The marked entries' names, then the marks on those of them still listed.
void remember_marks();
void restore_marks();

// Ctrl-R: reads the directory again, keeping the cursor and the marks.
void key_reread(loop_locals& L);

}  // namespace bp

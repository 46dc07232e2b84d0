/*
 * Derives the search mask from show_hidden, and rereads the listing when a key flips it.
 */
#include "shell/hidden_entries.h"

#include "pc/dos.h"
#include "shell/keep_place.h"
#include "shell/state.h"

namespace bp {

int listing_attrib() {
    allow_dot_names(show_hidden);
    int all = FA_DIREC | FA_SYSTEM | FA_HIDDEN;
    return show_hidden ? all : all & ~hiding_attribs();
}

void key_hidden(loop_locals& L) {
    show_hidden = !show_hidden;
    // Must follow the flip, so the reread uses the new setting.
    key_reread(L);
}

}  // namespace bp

// What the main loop keeps while it runs, handed to every key's action.
#pragma once
#include "pc/process.h"

namespace bp {

// As many words as Ctrl-Enter can put on a text of 63 characters.
constexpr int max_entry_words = 32;

// The locals of main that the key handlers act on.
struct loop_locals {
    char comstring[64];  // the command text
    int len_comstr;      // its length
    // The words Ctrl-Enter put on the command text, each standing for its
    // entry until an edit reaches into it or glues onto it; in text order.
    entry_word bound[max_entry_words];
    int num_bound;
    unsigned char* bm;   // the user screen: rows 1..23 as gettext gives them
    bool quit;           // redraw the whole shell after this key
    bool flag;           // the visible range or the view changed this key
    int m;               // cursor entry when the key cycle began
    int ch;              // the key code
    bool fl;             // scratch of the marking
    int j, i;            // scratch of Ctrl-Enter and the mark-list loops
};

}  // namespace bp

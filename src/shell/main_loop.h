// The main loop: outer passes that capture the user screen and redraw the
// shell, and key cycles that dispatch one key each through the key table.
#pragma once
#include <cstdint>

namespace bp {

// The locals of main that the key handlers act on.
struct loop_locals {
    char comstring[64];  // the command text
    int len_comstr;      // its length
    unsigned char* bm;   // the user screen: rows 1..23 as gettext gives them
    bool quit;           // redraw the whole shell after this key
    bool flag;           // the visible range or the view changed this key
    int m;               // cursor entry when the key cycle began
    int ch;              // the key code
    bool fl;             // scratch of the marking
    int j, i;            // scratch of Ctrl-Enter and the mark-list loops
};

using key_action = void (*)(loop_locals&);

struct key_row {
    std::uint16_t code;
    key_action action;
};

// The program entry of the shell; leaves only through exit (F10).
[[noreturn]] void main();

void clear_kb();
void help();

}  // namespace bp

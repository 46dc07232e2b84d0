// The main loop: outer passes that capture the user screen and redraw the
// shell, and key cycles that dispatch one key each through the key table.
#pragma once
#include <cstdint>

#include "shell/loop_locals.h"

namespace bp {

using key_action = void (*)(loop_locals&);

struct key_row {
    std::uint16_t code;
    key_action action;
};

// The program entry of the shell; leaves only through exit (F10).
[[noreturn]] void main();

void clear_kb();

}  // namespace bp

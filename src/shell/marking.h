// Marking entries with Insert.
#pragma once
#include "shell/main_loop.h"

namespace bp {

void key_insert(loop_locals& L);

}  // namespace bp

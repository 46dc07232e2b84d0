// Marking entries with Insert.
#pragma once
#include "shell/loop_locals.h"

namespace bp {

void key_insert(loop_locals& L);

}  // namespace bp

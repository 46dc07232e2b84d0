// The directory reader: fills the entry array with the current directory.
#pragma once
#include "pc/dos.h"

namespace bp {

extern int f_dir;  // 1 once files points at a block the next read frees

int get_dir();
// The entries past the machine's bound are not listed: once the refresh has
// drawn the rest, a box says how many, not again at a refresh that leaves
// out as many.
void report_unlisted();

// Around a directory read that may be slow: past a quarter of a second the
// notice "Читаю каталог..." shows until the read ends. In between, nothing
// else draws.
void slow_read_begin();
void slow_read_end();

}  // namespace bp

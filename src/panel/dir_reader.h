// The directory reader: fills the entry array with the current directory.
#pragma once

namespace bp {

constexpr int max_entries = 1500;  // the most records a 16-bit block holds

extern int f_dir;  // 1 once files points at a block the next read frees

int get_dir();

}  // namespace bp

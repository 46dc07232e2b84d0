// The bound of the shell's entry array on the host, as dir_entries_max gives
// it: every entry by default, or a smaller machine's bound, set to play
// that machine; it lasts for the process, across new machines.
#pragma once

namespace bp {
void set_dir_entries_max(int bound);  // 0: every entry
}  // namespace bp

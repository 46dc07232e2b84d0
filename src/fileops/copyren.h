// Copy (F2) and rename or move (F3) of the marked entries or the cursor entry.
#pragma once

namespace bp {

void copyren(int m);  // 0 = copy, 1 = rename

// The name F3 gave the cursor entry where it renamed it within the current
// directory, so that the cursor stays on it; empty otherwise.
extern char renamed_to[13];

}  // namespace bp

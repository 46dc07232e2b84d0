// Copy (F2) and rename or move (F3) of the marked entries or the cursor entry.
#pragma once

namespace bp {

void copyren(int m);  // 0 = copy, 1 = rename

}  // namespace bp

// Host-only additions to the process services of pc/process.h.
#pragma once

namespace bp {

// As system, but always through the interpreter this program ships (beside
// it, or in the installed tree), never the one COMSPEC names: what the
// shell itself needs done, F2's and F3's copy and move, does not depend on
// what the user set COMSPEC to. With a null cmd, whether there is one.
int system_own(const char* cmd);

}  // namespace bp

// The shell's state fresh, over drive C: at dir, as a benchmark times it;
// a drive table the machine refuses ends the benchmark.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/drives/dos_drives.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "shell/state.h"

namespace bench {

inline void shell_on_drive(const std::string& dir) {
    std::string error;
    if (!bp::dos_setup("C=" + dir, dir, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    bp::machine_reset();
    bp::init_shell_state();
    bp::textattr(0x17);
}

}  // namespace bench

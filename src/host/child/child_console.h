// A child program in the video buffer: it runs in a pseudo-terminal of
// 80 x 25, and a terminal emulator turns what it writes into cells of the
// same screen the shell draws on, from the console cursor on, as a DOS
// program writes into video memory.
#pragma once
#include <string>
#include <vector>

namespace bp {

// Descriptors of the shell a child gets: the program file to execute in
// place of argv[0]'s name (so that what runs is the file that was checked),
// and one descriptor it inherits under the same number.
struct child_fds {
    int program = -1;
    int inherited = -1;
};

// Runs argv[0] (an exact program path, no search) with its arguments, in the
// host directory cwd (none when empty), with extra_env ("NAME=value") added
// to the environment. Waits for it and returns its exit status, 128 + the
// signal when a signal ended it, 127 when it could not be started (after a
// message on the screen), -1 when no child could be made at all.
int run_child(const std::vector<std::string>& argv, const std::string& cwd,
              const std::vector<std::string>& extra_env, const child_fds& fds = {});

}  // namespace bp

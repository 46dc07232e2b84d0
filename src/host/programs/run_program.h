// Running a host program beside us, sharing our terminal, and waiting for it.
#pragma once
#include <string>
#include <vector>

namespace bp {

// Runs argv[0] (a host path, not searched) with its arguments in the host
// directory dir, with set_env ("NAME=value") added to the environment, and
// waits. Its exit status; 127 when it could not be started (said on
// standard error); -1 with a message when no process could be made.
int run_and_wait(const std::vector<std::string>& argv, const std::string& dir,
                 const std::vector<std::string>& set_env, std::string& error);

}  // namespace bp

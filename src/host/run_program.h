// Running a host program and waiting for it: one place that forks, and one
// reading of how a child ended.
#pragma once
#include <string>
#include <vector>

namespace bp {

// How a child ended as a shell reports it: its exit code, or 128 + the
// signal that ended it; -1 for anything else.
int exit_status(int wait_status);

// Runs argv[0] (a host path, not searched) with its arguments in the host
// directory dir, with set_env ("NAME=value") added to the environment, and
// waits. Its exit status; 127 when it could not be started (said on
// standard error); -1 with a message when no process could be made.
int run_and_wait(const std::vector<std::string>& argv, const std::string& dir,
                 const std::vector<std::string>& set_env, std::string& error);

}  // namespace bp

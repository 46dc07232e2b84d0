// Running a host program beside us, sharing our terminal, and waiting for it.
#pragma once
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace bp {

// Told when a process of the job was stopped and is being continued: its
// id, and the signal that stopped it (0 when not known).
using job_stopped = std::function<void(pid_t who, int signal)>;

// Runs argv[0] (a host path, not searched) with its arguments in the host
// directory dir, with set_env ("NAME=value") added to the environment, and
// waits. Its exit status; 127 when it could not be started (said on
// standard error); -1 with a message when no process could be made.
//
// Where we hold a terminal's foreground, the program is a job of its own
// there, as job-control shells run one: its own process group, made the
// terminal's foreground group, so that Ctrl-C and Ctrl-Z reach it only,
// while we ignore them. A program that catches Ctrl-C runs on, also when
// the host shell that started it dies of it, and is waited for. A stopped
// process of the job is continued (there is no job control here to bring
// it back later), after stopped has been told. Afterwards the terminal is
// ours again, in the modes it had.
int run_and_wait(const std::vector<std::string>& argv, const std::string& dir,
                 const std::vector<std::string>& set_env, std::string& error, const job_stopped& stopped = {});

}  // namespace bp

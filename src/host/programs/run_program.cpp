/*
 * Runs one host program to its end: start_child forks it with the merged environment, wait_child
 * blocks, and exit_status turns the result into the return value.
 */
#include "host/programs/run_program.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/programs/child_process.h"

namespace bp {

namespace {

// Called in the forked child, so the message goes to the standard error it shares with us.
void say_failure(child_failure what, const char* name, int error) {
    std::fprintf(stderr, what == child_failure::directory ? "cannot enter %s: %s\n" : "cannot run %s: %s\n",
                 name, std::strerror(error));
}

}  // namespace

int run_and_wait(const std::vector<std::string>& argv, const std::string& dir,
                 const std::vector<std::string>& set_env, std::string& error) {
    if (argv.empty()) {
        error = "no program to run";
        return -1;
    }
    child_start c{argv, dir, environment_with(set_env)};
    c.failed = say_failure;
    std::fflush(nullptr);  // nothing buffered is written twice
    pid_t pid = start_child(c);
    if (pid < 0) {
        error = std::string("cannot start a process: ") + std::strerror(errno);
        return -1;
    }
    int status = 0;
    // On this path status holds no result, so it is not passed to exit_status.
    if (wait_child(pid, status, true) < 0) {
        error = std::string("lost the process: ") + std::strerror(errno);
        return -1;
    }
    return exit_status(status);
}

}  // namespace bp

/*
 * Runs a program in a forked child and turns its wait status into one number. The argument
 * pointers are built before the fork, the child sets its environment and directory and then execs,
 * and the parent blocks until that child ends.
 */
#include "host/run_program.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bp {

int exit_status(int wait_status) {
    if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
    if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
    return -1;
}

int run_and_wait(const std::vector<std::string>& argv, const std::string& dir,
                 const std::vector<std::string>& set_env, std::string& error) {
    if (argv.empty()) {
        error = "no program to run";
        return -1;
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Sends out the text stdio still holds, so that it appears ahead of what the child writes.
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) {
        error = std::string("cannot start a process: ") + std::strerror(errno);
        return -1;
    }
    if (pid == 0) {
        // putenv keeps the pointer, not a copy; the child's own copy of set_env lasts until the
        // exec.
        for (const std::string& e : set_env) ::putenv(const_cast<char*>(e.c_str()));
        if (!dir.empty() && ::chdir(dir.c_str()) != 0) {
            std::fprintf(stderr, "cannot enter %s: %s\n", dir.c_str(), std::strerror(errno));
            ::_exit(127);
        }
        ::execv(args[0], args.data());
        std::fprintf(stderr, "cannot run %s: %s\n", args[0], std::strerror(errno));
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            error = std::string("lost the process: ") + std::strerror(errno);
            return -1;
        }
    }
    return exit_status(status);
}

}  // namespace bp

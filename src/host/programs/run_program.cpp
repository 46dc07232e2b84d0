#include "host/programs/run_program.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "host/programs/fork_exec.h"

namespace bp {

namespace {

// How often the members of a job are looked at for one stopped by a signal
// that no wait of ours reports (a grandchild under the host shell).
constexpr long stop_look_ns = 200'000'000;

// Called in the forked child, so the message goes to the standard error it shares with us.
void say_failure(child_failure what, const char* name, int error) {
    std::fprintf(stderr, what == child_failure::directory ? "cannot enter %s: %s\n" : "cannot run %s: %s\n",
                 name, std::strerror(error));
}

// Our terminal, when we hold its foreground and so may lend it to a job.
int terminal_to_lend() {
    return ::isatty(STDIN_FILENO) && ::tcgetpgrp(STDIN_FILENO) == ::getpgrp() ? STDIN_FILENO : -1;
}

// While a job runs: the keyboard's signals are the job's (we ignore them),
// taking the terminal back needs SIGTTOU held off, and SIGCHLD is waited
// for, not delivered. All as they were afterwards.
class job_signals {
public:
    job_signals() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        for (int i = 0; i < count; ++i) ::sigaction(signals[i], &ignore, &saved_[i]);
        sigset_t child;
        sigemptyset(&child);
        sigaddset(&child, SIGCHLD);
        sigprocmask(SIG_BLOCK, &child, &mask_);
    }
    ~job_signals() {
        for (int i = 0; i < count; ++i) ::sigaction(signals[i], &saved_[i], nullptr);
        sigprocmask(SIG_SETMASK, &mask_, nullptr);
    }
    job_signals(const job_signals&) = delete;
    job_signals& operator=(const job_signals&) = delete;

private:
    static constexpr int count = 4;
    static constexpr int signals[count] = {SIGINT, SIGQUIT, SIGTSTP, SIGTTOU};
    struct sigaction saved_[count];
    sigset_t mask_;
};

std::string terminal_name(int fd) {
    char link[4096];
    ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
    return n > 0 ? std::string(link, static_cast<std::size_t>(n)) : std::string();
}

// One command's program as a job of its own on the terminal, waited for
// until it has ended. A stop never hangs us: the job is continued, and the
// caller told. When the host shell ends before a program it ran that still
// reads the terminal (it died of the Ctrl-C the program caught), that
// program runs on: it is ours then, as the nearest subreaper, and waited
// for as well, so that the terminal is never taken from it. What it left
// in the background, reading no terminal, is not waited for.
class foreground_job {
public:
    foreground_job(pid_t pid, int terminal, const job_stopped& stopped)
        : pid_(pid), terminal_(terminal), terminal_name_(terminal_name(terminal)), stopped_(stopped) {}

    // The leader's wait status; false when it was lost.
    bool wait(int& status) {
        for (;;) {
            if (!reap()) return false;
            bool readers = false;
            for (const group_member& m : group_members(pid_, terminal_name_)) {
                if (m.state == 'T' && !m.ours) go_on(m.pid, 0);
                readers = readers || m.reads_terminal;
            }
            if (ended_ && !readers) break;
            timespec period{0, stop_look_ns};
            sigset_t child;
            sigemptyset(&child);
            sigaddset(&child, SIGCHLD);
            ::sigtimedwait(&child, nullptr, &period);
        }
        status = status_;
        return true;
    }

private:
    // Takes every change of our children that is there; false when the
    // leader is no longer ours to wait for.
    bool reap() {
        for (;;) {
            int st = 0;
            pid_t r = ::waitpid(-1, &st, WUNTRACED | WNOHANG);
            if (r == 0) return true;
            if (r < 0) return errno == EINTR || ended_;
            if (WIFSTOPPED(st)) go_on(r, WSTOPSIG(st));
            else if (r == pid_) {
                status_ = st;
                ended_ = true;
            }
        }
    }

    void go_on(pid_t who, int sig) {
        if (stopped_) stopped_(who, sig);
        if (terminal_ >= 0) ::tcsetpgrp(terminal_, pid_);
        ::kill(-pid_, SIGCONT);
    }

    pid_t pid_;
    int terminal_;
    std::string terminal_name_;
    const job_stopped& stopped_;
    bool ended_ = false;
    int status_ = 0;
};

}  // namespace

int run_and_wait(const std::vector<std::string>& argv, const std::string& dir,
                 const std::vector<std::string>& set_env, std::string& error, const job_stopped& stopped) {
    if (argv.empty()) {
        error = "no program to run";
        return -1;
    }
    child_start c{argv, dir, environment_with(set_env)};
    c.failed = say_failure;
    int terminal = terminal_to_lend();
    c.job_terminal = terminal;
    std::fflush(nullptr);  // nothing buffered is written twice
    if (terminal < 0) {
        pid_t pid = start_child(c);
        if (pid < 0) {
            error = std::string("cannot start a process: ") + std::strerror(errno);
            return -1;
        }
        int status = 0;
        if (wait_child(pid, status, true) < 0) {
            error = std::string("lost the process: ") + std::strerror(errno);
            return -1;
        }
        return exit_status(status);
    }

    // What an orphan of the job is parented to: us, so that we can wait for it.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    termios modes{};
    bool have_modes = ::tcgetattr(terminal, &modes) == 0;
    int status = 0;
    bool waited = false;
    pid_t pid = -1;
    {
        job_signals held;
        pid = start_child(c);
        if (pid >= 0) {
            ::setpgid(pid, pid);
            ::tcsetpgrp(terminal, pid);
            waited = foreground_job(pid, terminal, stopped).wait(status);
        }
        // The terminal is ours again, in the modes it had, whatever the program left.
        ::tcsetpgrp(terminal, ::getpgrp());
        if (have_modes) ::tcsetattr(terminal, TCSADRAIN, &modes);
    }
    if (pid < 0) {
        error = std::string("cannot start a process: ") + std::strerror(errno);
        return -1;
    }
    if (!waited) {
        error = std::string("lost the process: ") + std::strerror(errno);
        return -1;
    }
    return exit_status(status);
}

}  // namespace bp

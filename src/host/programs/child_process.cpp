#include "host/programs/child_process.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

extern char** environ;

namespace bp {

namespace {

std::string_view name_of(std::string_view entry) { return entry.substr(0, entry.find('=')); }

std::vector<char*> c_strings(std::vector<std::string>& v) {
    std::vector<char*> out;
    for (auto& s : v) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

void close_between(unsigned from, unsigned to) {
    // Nothing lies between neighbours: keeping descriptor 3 asks for 3 to 2.
    if (from > to) return;
    if (::close_range(from, to, 0) == 0) return;
    // Where close_range fails, the descriptor limit bounds the loop, since to may be ~0U.
    long top = std::min<long>(to, ::sysconf(_SC_OPEN_MAX) - 1);
    for (long fd = from; fd <= top; ++fd) ::close(static_cast<int>(fd));
}

// The shell's own descriptors (its terminal above all) are not the child's,
// but for the ones it is given, which pass the exec: a script run from its
// descriptor is read by its interpreter through /dev/fd.
void keep_only(int a, int b) {
    int keep[2] = {std::min(a, b), std::max(a, b)};
    unsigned from = 3;
    for (int fd : keep) {
        // Passes over -1 (none given) and a number equal to the one just kept. Keeping 5 and 9
        // closes 3 to 4, 6 to 8, then 10 upwards.
        if (fd < static_cast<int>(from)) continue;
        close_between(from, static_cast<unsigned>(fd) - 1);
        ::fcntl(fd, F_SETFD, 0);
        from = static_cast<unsigned>(fd) + 1;
    }
    close_between(from, ~0U);
}

// The shell may ignore or block some signals; a fresh program expects none.
void default_signals() {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE, SIGCHLD, SIGHUP, SIGTERM,
                    SIGWINCH, SIGALRM})
        ::signal(sig, SIG_DFL);
}

[[noreturn]] void fail(const child_start& c, child_failure what, const char* name) {
    // errno still holds the reason of the call that failed. _exit then leaves stdio buffers
    // inherited from the parent unwritten.
    if (c.failed) c.failed(what, name, errno);
    ::_exit(127);
}

// A job of its own: its group made before the exec (the parent does the
// same, whichever comes first), and the terminal's foreground, which a
// background group may only take with SIGTTOU held off.
void own_job(int terminal) {
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, nullptr);
    ::setpgid(0, 0);
    ::tcsetpgrp(terminal, ::getpgrp());
    default_signals();
}

// In the forked child: everything it uses was made before the fork.
[[noreturn]] void exec_child(const child_start& c, char* const* argv, char* const* envp) {
    if (c.job_terminal >= 0) own_job(c.job_terminal);
    if (c.alone) {
        default_signals();
        keep_only(c.program_fd, c.inherited_fd);
    }
    if (!c.dir.empty() && ::chdir(c.dir.c_str()) != 0) fail(c, child_failure::directory, c.dir.c_str());
    if (c.program_fd >= 0) ::fexecve(c.program_fd, argv, envp);
    else ::execve(argv[0], argv, envp);
    fail(c, child_failure::program, argv[0]);
}

}  // namespace

bool outer_terminal_variable(std::string_view name) {
    for (std::string_view exact : {"TMUX", "TMUX_PANE", "TERM_PROGRAM", "TERM_PROGRAM_VERSION", "TERM_SESSION_ID",
                                   "LC_TERMINAL", "LC_TERMINAL_VERSION", "COLORTERM", "COLORFGBG", "VTE_VERSION",
                                   "STY", "WINDOW", "WINDOWID", "TERMINAL_EMULATOR", "ZELLIJ"})
        if (name == exact) return true;
    for (std::string_view prefix : {"KITTY_", "KONSOLE_", "ITERM_", "WEZTERM_", "ALACRITTY_", "ZELLIJ_", "WT_",
                                    "GNOME_TERMINAL_", "TERMINATOR_", "TILIX_", "XTERM_"})
        if (name.substr(0, prefix.size()) == prefix) return true;
    return false;
}

std::vector<std::string> environment_with(const std::vector<std::string>& extra,
                                          std::initializer_list<std::string_view> dropped) {
    auto overridden = [&](std::string_view entry) {
        std::string_view name = name_of(entry);
        if (std::find(dropped.begin(), dropped.end(), name) != dropped.end()) return true;
        for (const auto& e : extra)
            if (name_of(e) == name) return true;
        return false;
    };
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e)
        if (!overridden(*e)) env.emplace_back(*e);
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

pid_t start_child(const child_start& c, int* pty_master, const winsize* size) {
    if (c.argv.empty()) {
        errno = EINVAL;
        return -1;
    }
    std::vector<std::string> args = c.argv, env;
    for (const std::string& e : c.env)
        if (!pty_master || !outer_terminal_variable(name_of(e))) env.push_back(e);
    std::vector<char*> c_args = c_strings(args), c_env = c_strings(env);
    pid_t pid = pty_master ? ::forkpty(pty_master, nullptr, nullptr, size) : ::fork();
    if (pid == 0) exec_child(c, c_args.data(), c_env.data());
    return pid;
}

pid_t wait_child(pid_t pid, int& wait_status, bool block) {
    for (;;) {
        // WUNTRACED also reports a stopped child, which would otherwise leave a blocking wait
        // hanging.
        pid_t r = ::waitpid(pid, &wait_status, WUNTRACED | (block ? 0 : WNOHANG));
        if (r == pid && WIFSTOPPED(wait_status)) {
            ::kill(pid, SIGCONT);
            if (!block) return 0;
            continue;
        }
        if (r < 0 && errno == EINTR) {
            if (!block) return 0;
            continue;
        }
        return r;
    }
}

int exit_status(int wait_status) {
    // Signal 9 gives 137.
    if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
    if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
    return -1;
}

}  // namespace bp

#include "host/programs/fork_exec.h"

#include <dirent.h>
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    if (from > to) return;
    if (::close_range(from, to, 0) == 0) return;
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

namespace {

// A file of /proc read with one plain read into text; its length, or -1.
ssize_t read_proc(const char* path, char* text, std::size_t size) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    ssize_t n = ::read(fd, text, size - 1);
    ::close(fd);
    if (n >= 0) text[n] = '\0';
    return n;
}

// The process's entry when it belongs to pgid (and has not ended).
bool read_member(long pid, pid_t pgid, const std::string& terminal, group_member& m) {
    char path[64], text[512];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    if (read_proc(path, text, sizeof text) <= 0) return false;
    const char* close = std::strrchr(text, ')');
    char state = 0;
    long ppid = 0, group = 0;
    if (!close || std::sscanf(close + 1, " %c %ld %ld", &state, &ppid, &group) != 3 || group != pgid ||
        state == 'Z' || state == 'X')
        return false;
    bool reads = false;
    if (!terminal.empty()) {
        char link[4096];
        std::snprintf(path, sizeof path, "/proc/%ld/fd/0", pid);
        ssize_t len = ::readlink(path, link, sizeof link - 1);
        reads = len > 0 && terminal.compare(0, std::string::npos, link, static_cast<std::size_t>(len)) == 0;
    }
    m = {static_cast<pid_t>(pid), state, reads, ppid == ::getpid()};
    return true;
}

// Our descendants, from each one's list of children (a thread's children
// but the main one's are missed, as a fork from a thread is rare); false
// where the kernel keeps no such lists.
bool descendants(std::vector<long>& out) {
    std::vector<long> todo{static_cast<long>(::getpid())};
    while (!todo.empty()) {
        long pid = todo.back();
        todo.pop_back();
        char path[80], text[4096];
        std::snprintf(path, sizeof path, "/proc/%ld/task/%ld/children", pid, pid);
        if (read_proc(path, text, sizeof text) < 0) {
            if (pid == ::getpid()) return false;
            continue;  // it has ended meanwhile
        }
        for (char* p = text; *p;) {
            char* end = nullptr;
            long child = std::strtol(p, &end, 10);
            if (end == p) break;
            out.push_back(child);
            todo.push_back(child);
            p = end;
        }
    }
    return true;
}

}  // namespace

// This runs a few times a second while a command runs: only our
// descendants are looked at, with plain reads; all of /proc only where the
// kernel keeps no lists of children.
std::vector<group_member> group_members(pid_t pgid, const std::string& terminal) {
    std::vector<long> pids;
    if (!descendants(pids)) {
        pids.clear();
        if (DIR* proc = ::opendir("/proc")) {
            while (dirent* e = ::readdir(proc))
                if (e->d_name[0] >= '1' && e->d_name[0] <= '9') pids.push_back(std::strtol(e->d_name, nullptr, 10));
            ::closedir(proc);
        }
    }
    std::vector<group_member> out;
    group_member m{};
    for (long pid : pids)
        if (read_member(pid, pgid, terminal, m)) out.push_back(m);
    return out;
}

namespace {

// A stopped process below a child we wait for without blocking (a program
// a script started) is looked for this often: its stop reaches no wait of
// ours.
constexpr auto stop_look_period = std::chrono::milliseconds(250);

void continue_stopped_in_group(pid_t pgid) {
    static auto last = std::chrono::steady_clock::time_point{};
    auto now = std::chrono::steady_clock::now();
    if (now - last < stop_look_period) return;
    last = now;
    for (const group_member& m : group_members(pgid, ""))
        if (m.state == 'T' && !m.ours) ::kill(m.pid, SIGCONT);
}

}  // namespace

pid_t wait_child(pid_t pid, int& wait_status, bool block) {
    for (;;) {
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
        if (r == 0) continue_stopped_in_group(pid);
        return r;
    }
}

int exit_status(int wait_status) {
    if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
    if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
    return -1;
}

}  // namespace bp

#include "host/terminal/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "host/terminal/terminal_view.h"

namespace bp {

namespace {

// The one view that owns the terminal, for the signal handlers.
terminal_view* active_view = nullptr;
int winch_pipe[2] = {-1, -1};

// Every signal whose default action ends the process (SIGKILL cannot be
// caught); the real-time ones are added at run time.
constexpr int fatal_signals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE,    SIGUSR1,
    SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ,   SIGVTALRM,
    SIGPROF, SIGPOLL, SIGPWR,  SIGSYS,
};
struct sigaction old_actions[NSIG];
bool replaced[NSIG];

void on_winch(int) {
    int saved = errno;
    char b = 1;
    if (winch_pipe[1] >= 0) (void)!::write(winch_pipe[1], &b, 1);
    errno = saved;
}

void set_handler(int sig, void (*handler)(int), int also_blocked = 0) {
    struct sigaction sa{};
    sigemptyset(&sa.sa_mask);
    if (also_blocked) sigaddset(&sa.sa_mask, also_blocked);
    sa.sa_handler = handler;
    ::sigaction(sig, &sa, replaced[sig] ? nullptr : &old_actions[sig]);
    replaced[sig] = true;
}

// Takes the signal's default action now, from inside its handler.
void default_action(int sig) {
    struct sigaction dfl{};
    sigemptyset(&dfl.sa_mask);
    dfl.sa_handler = SIG_DFL;
    ::sigaction(sig, &dfl, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    ::raise(sig);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);  // delivered here
}

// The terminal back as it was, then the end the signal means: the waiting
// shell sees 128 + the signal's number.
void on_fatal(int sig) {
    if (active_view) active_view->emergency_restore();
    default_action(sig);
    ::_exit(128 + sig);  // not reached: the default action ends the process
}

void on_cont(int) {
    int saved = errno;
    if (active_view) active_view->retake_terminal();
    on_winch(SIGCONT);  // the main loop redraws the whole screen
    errno = saved;
}

// The kernel throws a stop away when the process group is orphaned: no
// member has its parent in another group of the same session, so no job
// control shell could ever continue it (a pane's command, a program started
// under setsid). Leading its group, the shell is the only member whose
// parent can link it (its children run in sessions of their own), so the
// answer is certain; otherwise the kernel's own verdict is waited for.
bool stop_discarded() {
    if (::getpgrp() != ::getpid()) return false;
    pid_t parent = ::getppid();
    return ::getsid(parent) != ::getsid(0) || ::getpgid(parent) == ::getpgrp();
}

bool continue_pending() {
    sigset_t pending;
    return ::sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) == 1;
}

// Stopped from outside: the terminal goes back to its owner for the time
// being, and is taken again when the process goes on (on_cont). A stop the
// kernel discards keeps the terminal as it is.
void on_stop(int) {
    int saved = errno;
    if (stop_discarded()) {
        errno = saved;
        return;
    }
    if (active_view) active_view->lend_terminal();
    default_action(SIGTSTP);  // stops here, unless the kernel discards it
    set_handler(SIGTSTP, on_stop, SIGCONT);
    // SIGCONT is blocked in here: after a real stop it waits for on_cont.
    // Without it the stop was discarded, and the terminal is taken back now.
    if (!continue_pending()) on_cont(SIGTSTP);
    errno = saved;
}

}  // namespace

bool open_resize_pipe() { return ::pipe2(winch_pipe, O_CLOEXEC | O_NONBLOCK) == 0; }

void close_resize_pipe() {
    for (int& fd : winch_pipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

int resize_fd() { return winch_pipe[0]; }

bool drain_resizes() {
    char drain[64];
    bool any = false;
    while (::read(winch_pipe[0], drain, sizeof drain) > 0) any = true;
    return any;
}

void install_terminal_signals(terminal_view* view) {
    set_handler(SIGWINCH, on_winch);
    for (int sig : fatal_signals) set_handler(sig, on_fatal);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) set_handler(sig, on_fatal);
    set_handler(SIGTSTP, on_stop, SIGCONT);
    set_handler(SIGCONT, on_cont, SIGTSTP);
    active_view = view;
}

void restore_terminal_signals(terminal_view* view) {
    if (active_view != view) return;
    for (int sig = 1; sig < NSIG; ++sig)
        if (replaced[sig]) {
            ::sigaction(sig, &old_actions[sig], nullptr);
            replaced[sig] = false;
        }
    active_view = nullptr;
}

}  // namespace bp

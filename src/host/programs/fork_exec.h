// The one way a host child comes to be: its environment made before the
// fork, the fork (in a pseudo-terminal or sharing ours), the exec of an
// exact program, and the waiting for its end. The command interpreter's
// host commands and the shell's children in its console both start here.
#pragma once
#include <sys/types.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

struct winsize;

namespace bp {

// What the forked child could not do; said by the caller's own words.
enum class child_failure { directory, program };

struct child_start {
    std::vector<std::string> argv;  // argv[0]: an exact host path, not searched
    std::string dir;                // the host directory it starts in; none when empty
    std::vector<std::string> env;   // its whole environment ("NAME=value")
    int program_fd = -1;            // executed in place of argv[0]'s file, when given
    int inherited_fd = -1;          // passes the exec under its own number
    // A program of its own (in the console's pseudo-terminal): signals as a
    // fresh program expects them, and none of our descriptors but the two.
    bool alone = false;
    // A job of its own on this terminal (a descriptor of it), as job-control
    // shells run a command: a process group of its own, made the terminal's
    // foreground group, so that Ctrl-C and Ctrl-Z reach it and not us.
    int job_terminal = -1;
    // Called in the forked child before it ends with 127; must not allocate
    // much, as the parent's other threads may hold the heap's locks.
    void (*failed)(child_failure what, const char* name, int error) = nullptr;
};

// True for a variable that describes the terminal we run in (its program,
// its multiplexer, its window), which a child in a terminal of ours is not.
bool outer_terminal_variable(std::string_view name);

// Our environment without the names of extra and of dropped, then extra.
std::vector<std::string> environment_with(const std::vector<std::string>& extra,
                                          std::initializer_list<std::string_view> dropped = {});

// Forks and executes. With pty_master, in a new pseudo-terminal of size,
// whose master it gets; its environment then names that terminal only (the
// variables of the terminal we run in, such as TMUX or TERM_PROGRAM, are
// not passed on). The child's process id, or -1 (errno says why).
pid_t start_child(const child_start& c, int* pty_master = nullptr, const winsize* size = nullptr);

// A process of a process group as /proc shows it.
struct group_member {
    pid_t pid;
    char state;           // T: stopped by a signal (t, a tracer's stop, is the tracer's business)
    bool reads_terminal;  // its standard input is the terminal named (a /dev path)
    bool ours;            // our child: its stop comes to our wait, with the signal
};
std::vector<group_member> group_members(pid_t pgid, const std::string& terminal);

// Waits for the child (or only looks, without block): its id once it has
// ended, 0 while it runs, -1 when it is not ours to wait for (errno says
// why). A child that stopped itself is made to go on: there is no job
// control to bring it back later, and its waiter would wait for ever. A
// look also makes a stopped process of the child's group go on (a program
// a script started, a few times a second).
pid_t wait_child(pid_t pid, int& wait_status, bool block);

// How a child ended as a shell reports it: its exit code, or 128 + the
// signal that ended it; -1 for anything else.
int exit_status(int wait_status);

}  // namespace bp

// A test that runs the real terminal view in a child process on a
// pseudo-terminal of 80 x 25: the child reports what it reads through a
// pipe (codes_), the test types into and reads from the master side.
#pragma once
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace bp::test {

class pty_child_test : public ::testing::Test {
protected:
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
        if (codes_ >= 0) close(codes_);
    }

    // Forks the child under TERM term with the tty's modes t (null: the
    // pseudo-terminal's own); it runs run(report pipe) and never returns.
    void fork_child(const char* term, const termios* t, void (*run)(int)) {
        int p[2];
        ASSERT_EQ(pipe(p), 0);
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        pid_ = forkpty(&master_, nullptr, t, &ws);
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            close(p[0]);
            setenv("TERM", term, 1);
            setenv("LC_ALL", "C.UTF-8", 1);
            run(p[1]);
        }
        close(p[1]);
        codes_ = p[0];
    }

    pid_t pid_ = -1;
    int master_ = -1, codes_ = -1;
    std::string output_;
};

}  // namespace bp::test

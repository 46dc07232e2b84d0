// The view's keyboard on a real terminal device: the modes it asks for and
// gives back (keypad-transmit, kitty's and xterm's key forms, 8-bit meta,
// bracketed paste) at start, around a child and at the end; the terminal's
// own key strings; a lone Esc seen by a program that only polls; a key
// split by a slow link still one key. A child process runs the view in a
// pseudo-terminal and reports each key it reads.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <initializer_list>
#include <cstdint>
#include <string>
#include <vector>

#include "host/terminal/key_decoder.h"
#include "host/terminal/terminal_view.h"
#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/keys.h"
#include "pc/machine.h"
#include "pty_child.h"

namespace bp {
namespace {

using clock_type = std::chrono::steady_clock;
using codes = std::vector<std::uint16_t>;

// What the child reports besides keys: it is ready, or it now only polls.
constexpr std::uint16_t ready = 0xFFFF, polling = 0xFFFE;

class TerminalInput : public test::pty_child_test {
protected:

    // The view under TERM term, with the tty's erase character erase.
    void start(const char* term, unsigned char erase = 0x7F) {
        termios t{};
        cfmakeraw(&t);
        t.c_lflag |= ICANON | ECHO | ISIG;
        t.c_cc[VERASE] = erase;
        fork_child(term, &t, run_child);
        ASSERT_EQ(read_codes(1), codes{ready}) << output_;
    }

    // Reports every key; F2 lends the terminal to a pretend child and takes
    // it back; F3 polls for keys as a tree walk does, until one comes; F10 ends.
    [[noreturn]] static void run_child(int report) {
        machine_reset();
        terminal_view view;
        set_front_end(&view);
        auto tell = [report](std::uint16_t k) { (void)!write(report, &k, sizeof k); };
        try {
            cputs("ready");
            present();
            tell(ready);
            for (;;) {
                auto k = static_cast<std::uint16_t>(bioskey(0));
                if (k == bios_key::f2) {
                    view.child_running(true);
                    view.child_running(false);
                } else if (k == bios_key::f3) {
                    tell(polling);
                    while (!kbhit()) usleep(1000);
                    k = static_cast<std::uint16_t>(bioskey(0));
                }
                tell(k);
                if (k == bios_key::f10) break;
            }
        } catch (machine_halt&) {
        }
        view.shutdown();
        _exit(0);
    }

    void drain_output(int ms) {
        pollfd fd = {master_, POLLIN, 0};
        while (poll(&fd, 1, ms) > 0) {
            char buf[4096];
            ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) return;
            output_.append(buf, static_cast<std::size_t>(n));
        }
    }

    codes read_codes(std::size_t count) {
        codes got;
        auto until = clock_type::now() + std::chrono::seconds(10);
        while (got.size() < count && clock_type::now() < until) {
            pollfd fds[2] = {{codes_, POLLIN, 0}, {master_, POLLIN, 0}};
            if (poll(fds, 2, 100) < 0) break;
            if (fds[1].revents & POLLIN) drain_output(0);
            if (fds[0].revents & POLLIN) {
                std::uint16_t k;
                if (read(codes_, &k, sizeof k) != sizeof k) break;
                got.push_back(k);
            } else if (fds[0].revents) {
                break;
            }
        }
        return got;
    }

    void type(const std::string& bytes) {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    void finish() {
        type("\x1b[21~");
        EXPECT_EQ(read_codes(1), codes{bios_key::f10});
        int status = 0;
        auto until = clock_type::now() + std::chrono::seconds(10);
        while (waitpid(pid_, &status, WNOHANG) == 0 && clock_type::now() < until) drain_output(10);
        drain_output(100);
        pid_ = -1;
    }

};


bool has_in_order(const std::string& out, std::initializer_list<const char*> parts) {
    std::size_t at = 0;
    for (const char* p : parts) {
        at = out.find(p, at);
        if (at == std::string::npos) return false;
        at += std::string(p).size();
    }
    return true;
}

constexpr const char* kitty_push = "\x1b[>1u";
constexpr const char* kitty_pop = "\x1b[<u";
constexpr const char* smkx = "\x1b[?1h\x1b=";  // xterm-256color's
constexpr const char* rmkx = "\x1b[?1l\x1b>";

TEST_F(TerminalInput, TheKeyModesAreAskedForAndGivenBackAroundAChild) {
    start("xterm-256color");
    drain_output(100);
    for (const char* mode : {smkx, kitty_push, "\x1b[>4;1m", "\x1b[?1036s\x1b[?1036h", "\x1b[?2004h"})
        EXPECT_NE(output_.find(mode), std::string::npos) << testing::PrintToString(std::string(mode));
    output_.clear();
    type("\x1bOQ");  // F2: a child takes the terminal and gives it back
    EXPECT_EQ(read_codes(1), codes{bios_key::f2});
    drain_output(100);
    EXPECT_TRUE(has_in_order(output_, {kitty_pop, "\x1b[>4m", kitty_push, "\x1b[>4;1m"})) << testing::PrintToString(output_);
    // the terminal's own Alt setting, saved at start, is not overwritten by ours
    EXPECT_NE(output_.find("\x1b[?1036h"), std::string::npos);
    EXPECT_EQ(output_.find("\x1b[?1036s"), std::string::npos);
    output_.clear();
    finish();
    EXPECT_TRUE(has_in_order(output_, {kitty_pop, "\x1b[>4m", "\x1b[?1036r", "\x1b[?2004l", rmkx}))
        << testing::PrintToString(output_);
    EXPECT_EQ(output_.find(kitty_push), std::string::npos);

    for (int sig : {SIGTERM, SIGHUP}) {
        start("xterm-256color");
        drain_output(100);
        output_.clear();
        kill(pid_, sig);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        drain_output(100);
        EXPECT_TRUE(WIFSIGNALED(status)) << sig;
        EXPECT_TRUE(has_in_order(output_, {kitty_pop, "\x1b[?1036r", "\x1b[?2004l", rmkx})) << sig;
        close(master_);
        close(codes_);
        master_ = codes_ = -1;
        output_.clear();
    }
}

// A walk only polls for keys between its files: a lone Esc must reach it
// once its wait has passed, not wait for a blocking read that never comes.
TEST_F(TerminalInput, APollSeesALoneEscOnceItsWaitHasPassed) {
    start("xterm-256color");
    type("\x1b[13~");  // F3: the child polls from now on
    ASSERT_EQ(read_codes(1), codes{polling});
    type("\x1b");
    EXPECT_EQ(read_codes(1), codes{bios_key::esc});
    finish();
}

// The strings of the TERM's own description, and the tty's erase character.
TEST_F(TerminalInput, KeysAreReadAsTheTerminalsDescriptionNamesThem) {
    const struct {
        const char* term;
        unsigned char erase;
        std::string bytes;
        codes want;
    } cases[] = {
        {"vt100", 0x08, "\x1bOt\x1bOw\x08\x7f\x1bOM", {bios_key::f5, bios_key::f9, bios_key::backspace,
                                                     bios_key::backspace, bios_key::enter}},
        {"sun", 0x7F, "\x1b[224z\x1b[232z\x7f\x1b[247z", {bios_key::f1, bios_key::f9, bios_key::backspace,
                                                       bios_key::insert}},
        {"st-256color", 0x7F, "\x1b[3~\x1b[2~\x1b[3;5~", {0x5300, bios_key::insert, 0x9300}},
        {"linux", 0x7F, "\x1b[[A\x1b[[E\x1b\t", {bios_key::f1, bios_key::f5, 0x0F00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        start(c.term, c.erase);
        type(c.bytes);
        EXPECT_EQ(read_codes(c.want.size()), c.want);
        finish();
        close(master_);
        close(codes_);
        master_ = codes_ = -1;
    }
}

// A key split by a slow link is still one key; a lone Esc is still the Esc
// key after its short wait. The verdict holds only where the halves were
// written closer together than the view's wait, as measured here (a loaded
// machine may hold the test back): otherwise that case is tried again.
TEST_F(TerminalInput, AKeySplitByASlowLinkIsStillOneKey) {
    start("xterm-256color");
    const struct {
        std::string first, rest;
        std::uint16_t want;
    } keys[] = {{"\x1b[", "A", bios_key::up}, {"\x1bO", "Q", bios_key::f2}, {"\xd0", "\x96", 0x86}, {"\x1b[1;", "5D", 0x7300}};
    for (int gap_ms : {50, 100, 200}) {
        for (const auto& k : keys) {
            SCOPED_TRACE(testing::Message() << gap_ms << " ms: " << testing::PrintToString(k.first + k.rest));
            bool decided = false;
            for (int attempt = 0; attempt < 5 && !decided; ++attempt) {
                auto begun = clock_type::now();
                type(k.first);
                usleep(gap_ms * 1000);
                type(k.rest);
                auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - begun);
                codes got = read_codes(1);
                if (gap.count() >= split_key_wait_ms - 20) {
                    read_codes(2);  // whatever the halves became; try again
                    continue;
                }
                decided = true;
                EXPECT_EQ(got, codes{k.want});
            }
            EXPECT_TRUE(decided) << "the machine never wrote the halves in time";
        }
    }
    auto begun = clock_type::now();
    type("\x1b");
    EXPECT_EQ(read_codes(1), codes{bios_key::esc});
    std::printf("lone Esc read after %lld ms (its wait: %d ms)\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - begun).count()),
                lone_esc_wait_ms);
    finish();
}

}  // namespace
}  // namespace bp

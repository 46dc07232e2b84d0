#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "headless.h"
#include "host/pc/front_end.h"
#include "host/terminal/changed_runs.h"
#include "host/terminal/colours.h"
#include "host/terminal/last_screen.h"
#include "host/terminal/narrow_glyphs.h"
#include "host/terminal/raw_writer.h"
#include "host/terminal/size_notice.h"
#include "host/terminal/terminal_view.h"
#include "pc/console.h"
#include "host/text/cp866_text.h"
#include "pc/machine.h"
#include "pty_child.h"

namespace bp {
namespace {

TEST(Palette, AttributesBecomeTerminalColours) {
    struct {
        unsigned char attr;
        int colours;
        cell_style want;
    } cases[] = {
        // the PC counts blue-green-red, terminals red-green-blue
        {0x17, 256, {7, 4, false, false}},
        {0x1E, 16, {11, 4, false, false}},  // yellow is bright brown
        {0x2F, 256, {15, 2, false, false}},
        {0x40, 16, {0, 1, false, false}},
        {0x0D, 16, {13, 0, false, false}},
        {0x08, 16, {8, 0, false, false}},
        // 8 colours: bright foregrounds are bold
        {0x1E, 8, {3, 4, true, false}},
        {0x08, 8, {0, 0, true, false}},
        {0x70, 8, {0, 7, false, false}},
        // the top bit is a bright background where the terminal has 16
        // colours, never a blink
        {0xC3, 16, {6, 9, false, false}},
        {0xF0, 256, {0, 15, false, false}},
        {0xC3, 8, {6, 1, false, false}},
        // no colour at all: brightness and a coloured background still show,
        // the shell's blue ground plain; the cursor bar is reverse, a marked
        // entry underlined, so that the two differ
        {0x2F, 2, {7, 0, true, true}},
        {0x1E, 2, {7, 0, true, false, true}},
        {0x17, 2, {7, 0, false, false}},
        {0x70, 2, {7, 0, false, true}},
        {0x07, 2, {7, 0, false, false}},
    };
    for (auto c : cases) {
        cell_style s = style_for(c.attr, c.colours);
        EXPECT_EQ(s.fg, c.want.fg) << std::hex << int(c.attr) << " " << std::dec << c.colours;
        EXPECT_EQ(s.bg, c.want.bg) << std::hex << int(c.attr) << " " << std::dec << c.colours;
        EXPECT_EQ(s.bold, c.want.bold) << std::hex << int(c.attr) << " " << std::dec << c.colours;
        EXPECT_EQ(s.reverse, c.want.reverse) << std::hex << int(c.attr) << " " << std::dec << c.colours;
        EXPECT_EQ(s.underline, c.want.underline) << std::hex << int(c.attr) << " " << std::dec << c.colours;
    }
}

TEST(Palette, NarrowTerminalsGetLineCharactersAndStandIns) {
    struct {
        const char* utf8;
        char ch;
        bool acs;
    } cases[] = {
        {"╔", 'l', true}, {"╗", 'k', true}, {"╚", 'm', true}, {"╝", 'j', true},
        {"═", 'q', true}, {"║", 'x', true}, {"┌", 'l', true}, {"┘", 'j', true},
        {"╟", 't', true}, {"╡", 'u', true}, {"╤", 'w', true}, {"╨", 'v', true},
        {"┼", 'n', true}, {"╬", 'n', true}, {"░", 'a', true}, {"█", '0', true},
        {"A", 'A', false}, {"~", '~', false}, {"Ж", 'Z', false}, {"я", 'a', false},
        {"П", 'P', false}, {"ё", 'e', false}, {"√", 'v', false},
    };
    for (auto c : cases) {
        std::string b;
        ASSERT_TRUE(utf8_to_cp866(c.utf8, b)) << c.utf8;
        narrow_glyph g = narrow_glyph_for(static_cast<unsigned char>(b[0]));
        EXPECT_EQ(g.ch, c.ch) << c.utf8;
        EXPECT_EQ(g.acs, c.acs) << c.utf8;
    }
    EXPECT_EQ(narrow_glyph_for(0).ch, ' ');
    EXPECT_EQ(narrow_glyph_for(0x03).ch, '?');
    // every byte has something a narrow terminal can print
    for (int b = 0; b < 256; ++b) {
        narrow_glyph g = narrow_glyph_for(static_cast<unsigned char>(b));
        EXPECT_TRUE(g.ch >= 0x20 && g.ch < 0x7F) << b;
    }
}

TEST(Palette, ChangedRunsFindEveryChangedCellAndNoOther) {
    static screen_array a, b;
    std::memset(&a, 0, sizeof a);
    std::memset(&b, 0, sizeof b);
    EXPECT_TRUE(changed_runs(a, b).empty());
    b[0][0].ch = 'x';                          // first cell
    b[3][10].ch = b[3][11].ch = b[3][12].ch = 'y';
    b[3][14].attr = 0x17;                      // attribute alone is a change
    b[24][79].ch = 'z';                        // last cell
    std::vector<cell_run> want = {{0, 0, 1}, {3, 10, 13}, {3, 14, 15}, {24, 79, 80}};
    EXPECT_EQ(changed_runs(a, b), want);
}

// What paint_screen sends, read back through a pipe.
std::string painted(const screen_array& s, int colours, bool utf8, int rows, int cols, int cx,
                    int cy) {
    int p[2];
    EXPECT_EQ(pipe(p), 0);
    {
        raw_writer out(p[1]);
        paint_screen(out, s, colours, utf8, rows, cols, cx, cy);
    }
    close(p[1]);
    std::string got;
    char buf[4096];
    ssize_t n;
    while ((n = read(p[0], buf, sizeof buf)) > 0) got.append(buf, static_cast<std::size_t>(n));
    close(p[0]);
    return got;
}

TEST(Palette, LastScreenPaintKeepsCellsColoursAndCursor) {
    static screen_array s;
    for (auto& row : s)
        for (auto& c : row) c = {' ', 0x07};
    const char* box = "╔═╗"_866;
    for (int i = 0; i < 3; ++i) s[1][i] = {static_cast<unsigned char>(box[i]), 0x1E};
    s[24][79] = {'Z', 0x07};

    std::string wide = painted(s, 16, true, 25, 80, 0, 24);
    EXPECT_EQ(wide.rfind("\x1b[r", 0), 0u);  // whole-screen scrolling back first
    EXPECT_NE(wide.find("\x1b[2;1H\x1b[93;44m╔═╗\x1b[37;40m "), std::string::npos);
    EXPECT_NE(wide.find("Z\x1b[0m\x1b[25;1H"), std::string::npos);
    EXPECT_EQ(wide.substr(wide.size() - 7), "\x1b[25;1H");

    std::string narrow = painted(s, 8, false, 25, 80, 4, 2);
    EXPECT_NE(narrow.find("\x1b[33;44;1m+-+"), std::string::npos);
    EXPECT_EQ(narrow.substr(narrow.size() - 6), "\x1b[3;5H");

    // a smaller terminal gets the last rows that fit, nothing that would
    // wrap or scroll, and the cursor where it is among them
    s[24][3] = {'Y', 0x07};
    std::string small = painted(s, 16, true, 20, 60, 0, 24);
    EXPECT_EQ(small.find("\x1b[21;1H"), std::string::npos);
    EXPECT_NE(small.find("\x1b[20;1H   Y"), std::string::npos) << small;
    EXPECT_EQ(small.find("╔"), std::string::npos);  // row 2 is above them
    EXPECT_EQ(small.find('Z'), std::string::npos);
    EXPECT_EQ(small.substr(small.size() - 7), "\x1b[20;1H");
    // at 24 rows: rows 2 to 25, the box on the first
    std::string rows24 = painted(s, 16, true, 24, 80, 0, 24);
    EXPECT_NE(rows24.find("\x1b[H\x1b[2J\x1b[0;93;44m╔═╗"), std::string::npos) << rows24;
    EXPECT_EQ(rows24.substr(rows24.size() - 7), "\x1b[24;1H");
}

// The notice of a terminal too small: broken at blanks into lines of at
// most the terminal's columns (not bytes), at most its rows of them, and in
// ASCII stand-ins where the terminal is not UTF-8.
TEST(SizeNotice, LinesFitTheTerminalByColumnsAndWords) {
    const std::string en = "bluepanel needs at least 80 x 24; this terminal is 78x24. F10 quits";
    struct {
        std::string text;
        int cols, rows;
        bool utf8;
        std::vector<std::string> want;
    } cases[] = {
        {en, 78, 24, true, {en}},
        {en, 30, 24, true, {"bluepanel needs at least 80 x", "24; this terminal is 78x24.", "F10 quits"}},
        {en, 30, 2, true, {"bluepanel needs at least 80 x", "24; this terminal is 78x24."}},
        {"abcdefghij", 4, 5, true, {"abcd", "efgh", "ij"}},  // a word longer than a line is cut
        {"нужен экран не меньше"_866, 20, 3, true, {"нужен экран не", "меньше"}},
        {"нужен экран не меньше"_866, 20, 3, false, {"nuzen ekran ne", "men'se"}},
        {"═╗ x"_866, 10, 1, false, {"-+ x"}},
        {en, 0, 24, true, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(notice_lines(c.text, c.cols, c.rows, c.utf8), c.want) << c.text << " " << c.cols << "x" << c.rows;
}

// The real view, in a pseudo-terminal of 80 x 25: a child process runs it
// and reports each key it reads; the test types bytes and reads the screen.
class TerminalViewInPty : public test::pty_child_test {
protected:
    void start_child() { fork_child("xterm-256color", nullptr, run_child); }

    // Draws a screen, then reports keys until F10 and ends as the shell does;
    // with drain, drops the keys that came while it was busy after each
    // key, as the shell's key cycle does.
    [[noreturn]] static void run_child(int report) {
        machine_reset();
        terminal_view view;
        set_front_end(&view);
        textattr(0x1E);
        cputs("Готово"_866);
        window(1, 1, 80, 25);
        textattr(0x07);
        gotoxy(1, 25);
        try {
            for (;;) {
                auto k = static_cast<std::uint16_t>(bioskey(0));
                (void)!write(report, &k, sizeof k);
                if (k == 0x4400) break;
                if (drain) drop_busy_keys();
            }
        } catch (machine_halt&) {
        }
        view.shutdown();
        _exit(view.bytes_written() > 0 ? 1 : 2);
    }

    // Reads the terminal until the text shows up or time runs out.
    bool wait_for_output(const std::string& text, int ms = 3000) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (output_.find(text) == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd fd = {master_, POLLIN, 0};
            if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
            char buf[4096];
            ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) return output_.find(text) != std::string::npos;
            output_.append(buf, static_cast<std::size_t>(n));
        }
        return true;
    }

    void type(const std::string& bytes) {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    std::vector<std::uint16_t> read_codes(std::size_t count) {
        std::vector<std::uint16_t> got;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (got.size() < count && std::chrono::steady_clock::now() < until) {
            pollfd fds[2] = {{codes_, POLLIN, 0}, {master_, POLLIN, 0}};
            if (poll(fds, 2, 100) < 0) break;
            if (fds[1].revents & POLLIN) wait_for_output("\x01", 1);  // keep the tty drained
            if (fds[0].revents & POLLIN) {
                std::uint16_t k;
                if (read(codes_, &k, sizeof k) != sizeof k) break;
                got.push_back(k);
            } else if (fds[0].revents) {
                break;  // the child has gone
            }
        }
        return got;
    }

    int wait_child() {
        int status = 0;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        pid_t done = 0;
        while ((done = waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until) {
            wait_for_output("\x01", 10);
            usleep(2000);
        }
        EXPECT_EQ(done, pid_) << "the child did not end";
        pid_ = done == pid_ ? -1 : pid_;
        // what the child wrote last may still wait in the terminal
        for (;;) {
            pollfd fd = {master_, POLLIN, 0};
            char buf[4096];
            ssize_t n = poll(&fd, 1, 200) > 0 ? read(master_, buf, sizeof buf) : 0;
            if (n <= 0) break;
            output_.append(buf, static_cast<std::size_t>(n));
        }
        return status;
    }

    bool tty_is_cooked() {
        termios t{};
        if (tcgetattr(master_, &t) != 0) return false;
        return (t.c_lflag & ICANON) && (t.c_lflag & ECHO) && (t.c_lflag & ISIG) && (t.c_iflag & IXON);
    }

    static inline bool drain = false;
};

TEST_F(TerminalViewInPty, KeysReachTheShellAndTheLastScreenStays) {
    start_child();
    ASSERT_TRUE(wait_for_output("Готово")) << output_;
    // Ctrl-C, Ctrl-Z, Ctrl-O and Ctrl-S are keys, not the terminal's signals
    type("\x1b[15~\x03\x1a\x0f\x13\x7f\r");
    type("\x1b");
    EXPECT_EQ(read_codes(8), (std::vector<std::uint16_t>{bios_key::f5, 0x2E03, 0x2C1A, bios_key::ctrl_o,
                                                         0x1F13, bios_key::backspace, bios_key::enter,
                                                         bios_key::esc}));  // Esc alone, after its wait
    output_.clear();
    type("\x1b" "0");  // Alt-0 is F10
    EXPECT_EQ(read_codes(1), std::vector<std::uint16_t>{bios_key::f10});
    int status = wait_child();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);  // and it counted its output
    // the last screen is painted again after curses let go, cursor on row 25
    auto paint = output_.rfind("\x1b[2J");
    ASSERT_NE(paint, std::string::npos) << output_;
    EXPECT_NE(output_.find("Готово", paint), std::string::npos);
    EXPECT_EQ(output_.substr(output_.size() - 7), "\x1b[25;1H");
    EXPECT_TRUE(tty_is_cooked());
}

// What the terminal sent in one go is one wait's, however many reads it
// takes: a burst longer than a read is not cut by the drain.
TEST_F(TerminalViewInPty, ABurstLongerThanAReadComesInOneWait) {
    drain = true;
    start_child();
    drain = false;
    ASSERT_TRUE(wait_for_output("Готово")) << output_;
    type(std::string(1500, 'a') + "\x1b[21~");
    std::vector<std::uint16_t> want(1500, 0x1E61);
    want.push_back(bios_key::f10);
    EXPECT_EQ(read_codes(want.size()), want);
    int status = wait_child();
    ASSERT_TRUE(WIFEXITED(status));
}

TEST_F(TerminalViewInPty, TermAndHangupSignalsRestoreTheTerminal) {
    for (int sig : {SIGTERM, SIGHUP}) {
        start_child();
        ASSERT_TRUE(wait_for_output("Готово")) << sig;
        EXPECT_FALSE(tty_is_cooked()) << sig;
        output_.clear();
        kill(pid_, sig);
        int status = wait_child();
        ASSERT_TRUE(WIFSIGNALED(status)) << sig;
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_NE(output_.find("Готово"), std::string::npos) << sig;
        EXPECT_TRUE(tty_is_cooked()) << sig;
        TearDown();
        master_ = codes_ = -1;
        output_.clear();
    }
}

}  // namespace
}  // namespace bp

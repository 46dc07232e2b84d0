// The progress line of a long copy and its cancel, on a clock the test
// moves, so nothing depends on how fast this machine copies.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "command/copy_progress.h"
#include "host/files/esc_watch.h"
#include "host/files/file_copy.h"
#include "host/files/file_copy_testing.h"
#include "in_language.h"
#include "temp_drive.h"

namespace bp::test {
namespace {

using namespace std::chrono;
using command::copy_progress;

struct fake_clock {
    steady_clock::time_point now{};
    void advance(int ms) { now += milliseconds(ms); }
    copy_progress::clock_fn fn() {
        return [this] { return now; };
    }
};

int lines_shown(const std::string& out) {
    int n = 0;
    for (std::size_t at = 0; (at = out.find("% ", at)) != std::string::npos; ++at) ++n;
    return n;
}

TEST(CopyProgress, QuietForShortCopiesThenAFewTimesASecondThenWiped) {
    test::in_language english(language::english);
    struct step {
        int at_ms;
        int lines_so_far;
    };
    // Half a second of quiet, then at most one update per quarter second.
    const step steps[] = {{100, 0}, {499, 0}, {500, 1}, {600, 1}, {749, 1}, {750, 2}, {2000, 3}};
    fake_clock clock;
    std::ostringstream out;
    copy_progress p("big.dat", out, clock.fn(), {});
    for (const step& s : steps) {
        clock.now = steady_clock::time_point{} + milliseconds(s.at_ms);
        p.copied(s.at_ms * 1000LL, 2000 * 1000LL);
        EXPECT_EQ(lines_shown(out.str()), s.lines_so_far) << "at " << s.at_ms << " ms";
    }
    std::string text = out.str();
    EXPECT_NE(text.find("big.dat  100%  1.9 MB of 1.9 MB  976.6 KB/s"), std::string::npos) << text;
    p.finish();
    std::string wiped = "\r" + std::string(79, ' ') + "\r";
    EXPECT_EQ(out.str().substr(out.str().size() - wiped.size()), wiped);
}

TEST(CopyProgress, AShortCopyWritesNothing) {
    fake_clock clock;
    std::ostringstream out;
    {
        copy_progress p("small.txt", out, clock.fn(), {});
        clock.advance(100);
        p.copied(10, 10);
    }
    EXPECT_EQ(out.str(), "");
}

// The line is as wide as the terminal in characters, whatever the name's
// letters and the language: a Cyrillic letter is two bytes and one column,
// and is never cut in half.
TEST(CopyProgress, ALongNameIsCutToOneLine) {
    struct row {
        language lang;
        std::string name;
    } rows[] = {
        {language::english, std::string(200, 'n')},
        {language::russian, std::string(200, 'n')},
        {language::russian, [] { std::string s; for (int i = 0; i < 100; ++i) s += "\xD1\x84"; return s; }()},
        {language::english, [] { std::string s = "a"; for (int i = 0; i < 100; ++i) s += "\xD1\x84"; return s; }()},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name.substr(0, 4));
        test::in_language shown(r.lang);
        fake_clock clock;
        std::ostringstream out;
        copy_progress p(r.name, out, clock.fn(), {});
        clock.advance(600);
        p.copied(1, 2);
        std::string line = out.str().substr(1);
        std::size_t columns = 0;
        for (char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0 : 1;
        EXPECT_EQ(columns, 79u) << line;
        EXPECT_NE(line.find("50%"), std::string::npos);
        std::string name_part = line.substr(0, line.find("  50%"));
        EXPECT_EQ(r.name.compare(0, name_part.size(), name_part), 0) << "the name is cut inside a character";
        EXPECT_GT(name_part.size(), 30u);
    }
}

// A real copy that the clock makes look slow shows its line, and a cancel
// at any chunk leaves no file and no temporary behind.
TEST(CopyProgress, ARealCopyShowsProgressAndCancelsCleanly) {
    test::in_language english(language::english);
    temp_dir d;
    d.file("big.dat", std::string(std::size_t(24) << 20, 'b'));
    fake_clock clock;
    std::ostringstream out;
    {
        copy_progress p("big.dat", out, [&] { return clock.advance(300), clock.now; }, {});
        copy_options o;
        o.watch = &p;
        std::string error;
        ASSERT_TRUE(copy_host_file(d / "big.dat", d / "copy.dat", error, o)) << error;
    }
    EXPECT_GE(lines_shown(out.str()), 1);
    EXPECT_EQ(d.read("copy.dat").size(), std::size_t(24) << 20);
    for (bool named : {false, true}) {
        SCOPED_TRACE(named ? "named" : "unnamed");
        int asked = 0;
        copy_progress p("big.dat", out, clock.fn(), [&] { return ++asked == 2; });
        copy_options o;
        o.watch = &p;
        named_temp_copies force(named);
        std::string error;
        EXPECT_FALSE(copy_host_file(d / "big.dat", d / "cancelled.dat", error, o));
        EXPECT_EQ(error, "cancelled");
        EXPECT_EQ(asked, 2);
        EXPECT_EQ(d.names(), (std::vector<std::string>{"big.dat", "copy.dat"}));
    }
}

// Esc typed on the terminal reaches the copy although the terminal
// normally hands over whole lines only.
TEST(CopyProgress, EscOnTheTerminalIsSeen) {
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(slave, 0);
        esc_watch esc;
        bool before = esc.pressed();
        ::write(ready[1], "r", 1);
        for (int i = 0; i < 500 && !esc.pressed(); ++i) ::usleep(10000);
        ::_exit(!before && esc.pressed() ? 0 : 1);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(::write(master, "x\x1b", 2), 2);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(master);
    ::close(slave);
}

}  // namespace
}  // namespace bp::test

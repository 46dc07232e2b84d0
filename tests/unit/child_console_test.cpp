#include "host/child/child_console.h"
#include "host/pc/front_end.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "headless.h"
#include "in_language.h"
#include "shell_run.h"
#include "temp_drive.h"
#include "pc/attributes.h"
#include "pc/console.h"
#include "pc/cp866.h"
#include "pc/machine.h"

namespace bp {
namespace {

using test::attr_at;
using test::char_at;
using test::screen_bytes;
using test::screen_text;
using test::trim_end;

// A front end that counts what the child console asks of it and can hand
// the child "terminal" input through a pipe.
class recording_front : public front_end {
public:
    void present() override {
        ++presents;
        if (on_present) on_present();
    }
    bool wait_keys(key_queue&) override { return false; }
    void poll_keys(key_queue&) override {}
    int raw_input_fd() override { return input_fd; }
    void child_running(bool running) override { lent.push_back(running); }
    void child_modes(bool shown, int mouse) override { modes.push_back({shown, mouse}); }

    int presents = 0;
    std::vector<std::pair<bool, int>> modes;
    int input_fd = -1;
    std::vector<bool> lent;
    std::function<void()> on_present;
};

bool screen_has(const std::string& text) {
    for (int row = 1; row <= 25; ++row)
        if (screen_text(row).find(text) != std::string::npos) return true;
    return false;
}

class ChildConsole : public ::testing::Test {
protected:
    void SetUp() override {
        machine_reset();
        set_front_end(&front);
    }
    void TearDown() override { set_front_end(nullptr); }

    int sh(const std::string& script, const std::string& cwd = "", const std::vector<std::string>& env = {}) {
        return run_child({"/bin/sh", "-c", script}, cwd, env);
    }

    recording_front front;
};

TEST_F(ChildConsole, OutputContinuesAtTheCursorAndLeavesTheRestAlone) {
    textattr(0x1E);
    gotoxy(1, 5);
    cputs("earlier output");
    textattr(0x07);
    gotoxy(1, 10);
    cputs("C:\\>");

    EXPECT_EQ(sh("printf 'abc\\n'"), 0);

    EXPECT_EQ(trim_end(screen_text(10)), "C:\\>abc");
    EXPECT_EQ(trim_end(screen_text(5)), "earlier output");
    EXPECT_EQ(attr_at(1, 5), attr::marked);
    EXPECT_EQ(attr_at(5, 10), 0x07);
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 11);
    EXPECT_EQ(front.lent, (std::vector<bool>{true, false}));
}

TEST_F(ChildConsole, OutputAtTheBottomScrollsTheWholeScreenUp) {
    textattr(0x1E);
    for (int row = 1; row <= 24; ++row) {
        gotoxy(1, row);
        cprintf("line %02d", row);
    }
    textattr(0x07);
    gotoxy(1, 25);

    EXPECT_EQ(sh("printf 'one\\ntwo\\n'"), 0);

    EXPECT_EQ(trim_end(screen_text(1)), "line 03");
    EXPECT_EQ(trim_end(screen_text(22)), "line 24");
    EXPECT_EQ(attr_at(1, 22), attr::marked);
    EXPECT_EQ(trim_end(screen_text(23)), "one");
    EXPECT_EQ(trim_end(screen_text(24)), "two");
    EXPECT_EQ(trim_end(screen_text(25)), "");
    EXPECT_EQ(wherey(), 25);
}

TEST_F(ChildConsole, OutputEndingInTheLastColumnLeavesTheCursorOnTheNextLine) {
    gotoxy(1, 7);
    ASSERT_EQ(sh("printf '%80s' end"), 0);
    EXPECT_EQ(screen_text(7, 78, 80), "end");
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 8);

    // At the bottom the screen has already moved up, as the PC's would.
    gotoxy(1, 25);
    ASSERT_EQ(sh("printf '%80s' last"), 0);
    EXPECT_EQ(screen_text(24, 77, 80), "last");
    EXPECT_EQ(screen_text(6, 78, 80), "end");
    EXPECT_EQ(trim_end(screen_text(25)), "");
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 25);

    // Output that stops one short of the edge leaves the cursor in the last column.
    gotoxy(1, 10);
    ASSERT_EQ(sh("printf '%79s' x"), 0);
    EXPECT_EQ(wherex(), 80);
    EXPECT_EQ(wherey(), 10);
}

TEST_F(ChildConsole, BellsReachTheConsole) {
    unsigned before = console_beeps();
    ASSERT_EQ(sh("printf 'a\\ab\\a'"), 0);
    EXPECT_EQ(console_beeps(), before + 2);
    EXPECT_EQ(trim_end(screen_text(1)), "ab");
}

TEST_F(ChildConsole, ColoursBecomePcAttributes) {
    struct { const char* sgr; unsigned char attr; } cases[] = {
        {"", 0x07},                        // the terminal's default colours
        {"\\033[31m", 0x04},               // ANSI red is PC colour 4
        {"\\033[34m", 0x01},               // ANSI blue is PC colour 1
        {"\\033[1;34m", 0x09},             // bold brightens the foreground
        {"\\033[44m", 0x17},               // background only
        {"\\033[32;43m", 0x62},
        {"\\033[91m", 0x0C},               // bright red
        {"\\033[7m", 0x70},                // reverse of the defaults
        {"\\033[1;7;33m", 0xE0},           // reverse of bold yellow
        {"\\033[38;5;21m", 0x01},          // 256-colour pure blue: nearest PC blue
        {"\\033[38;2;255;255;0m", 0x0E},   // RGB yellow
        {"\\033[38;5;231;48;5;28m", 0x2F}, // white on green from the cube
    };
    std::string script = "printf '";
    for (auto& c : cases) script += std::string(c.sgr) + "X\\033[0m";
    script += "\\n'";
    ASSERT_EQ(sh(script), 0);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(char_at(static_cast<int>(i) + 1, 1), 'X') << i;
        EXPECT_EQ(attr_at(static_cast<int>(i) + 1, 1), cases[i].attr) << cases[i].sgr;
    }
}

TEST_F(ChildConsole, UnicodeOutputLandsAsCodePage866) {
    // Cyrillic and box drawing have bytes; the euro sign has none; the
    // smiley is the adapter's picture of byte 1.
    ASSERT_EQ(sh("printf 'Привет ─┼ € ☺\\n'"), 0);
    EXPECT_EQ(screen_bytes(1, 1, 14), std::string("Привет ─┼ ? "_866) + '\x01' + " ");
    // A wide character has no byte either and takes its two columns.
    ASSERT_EQ(sh("printf '\\033[2;1Hа字б\\n'"), 0);
    EXPECT_EQ(screen_bytes(2, 1, 5), std::string("а? б "_866));
}

TEST_F(ChildConsole, TheExistingScreenIsWhatTheChildSees) {
    // A child that only moves the cursor and rewrites part of a row keeps
    // the rest of what was there, characters and colours.
    textattr(0x4F);
    gotoxy(1, 3);
    cputs("Файл ║ ok"_866);
    gotoxy(1, 20);
    ASSERT_EQ(sh("printf '\\033[3;8HOK'"), 0);
    EXPECT_EQ(screen_text(3, 1, 9), "Файл ║ OK");
    EXPECT_EQ(attr_at(1, 3), 0x4F);
    EXPECT_EQ(attr_at(6, 3), 0x4F);
    EXPECT_EQ(attr_at(8, 3), 0x07);
}

TEST_F(ChildConsole, AlternateScreenIsShownWhileUsedAndThePrimaryRemains) {
    gotoxy(1, 3);
    cputs("keep me");
    gotoxy(1, 5);
    bool alternate_shown = false;
    front.on_present = [&] { alternate_shown = alternate_shown || screen_has("full screen"); };

    ASSERT_EQ(sh("printf 'before\\n\\033[?1049h\\033[2J\\033[Hfull screen'; sleep 0.3;"
                 "printf '\\033[?1049lafter\\n'"),
              0);

    EXPECT_TRUE(alternate_shown);
    EXPECT_FALSE(screen_has("full screen"));
    EXPECT_EQ(trim_end(screen_text(3)), "keep me");
    EXPECT_EQ(trim_end(screen_text(5)), "before");
    EXPECT_EQ(trim_end(screen_text(6)), "after");
    EXPECT_EQ(wherey(), 7);
}

TEST_F(ChildConsole, AChildEndingOnTheAlternateScreenLeavesThePrimary) {
    gotoxy(1, 2);
    ASSERT_EQ(sh("printf 'base\\n\\033[?1049h\\033[2Jjunk\\033[?25l'"), 0);
    EXPECT_FALSE(screen_has("junk"));
    EXPECT_EQ(trim_end(screen_text(2)), "base");
    EXPECT_EQ(wherey(), 3);
}

// Every row says which it is, in colours the child does not use.
void number_the_rows() {
    textattr(0x07);
    clrscr();
    textattr(0x1E);
    for (int row = 1; row <= 25; ++row) {
        gotoxy(1, row);
        cprintf("row %02d", row);
    }
    textattr(0x07);
}

TEST_F(ChildConsole, EditsOfAFullScreenChildMoveAndClearTheRightCells) {
    struct {
        const char* name;
        const char* output;  // printf format
        std::vector<std::pair<int, const char*>> rows;
    } cases[] = {
        {"line feeds at the bottom of a scroll region", "\\033[5;8r\\033[8;1H\\n\\n",
         {{4, "row 04"}, {5, "row 07"}, {6, "row 08"}, {7, ""}, {8, ""}, {9, "row 09"}, {25, "row 25"}}},
        {"reverse index at the top of a scroll region", "\\033[5;8r\\033[5;1H\\033M",
         {{4, "row 04"}, {5, ""}, {6, "row 05"}, {8, "row 07"}, {9, "row 09"}}},
        {"lines inserted", "\\033[3;1H\\033[2L", {{2, "row 02"}, {3, ""}, {4, ""}, {5, "row 03"}, {25, "row 23"}}},
        {"a line deleted", "\\033[3;1H\\033[M", {{2, "row 02"}, {3, "row 04"}, {24, "row 25"}, {25, ""}}},
        {"lines deleted inside a region", "\\033[10;12r\\033[10;1H\\033[2M",
         {{10, "row 12"}, {11, ""}, {12, ""}, {13, "row 13"}}},
        {"the whole screen scrolled up", "\\033[2S", {{1, "row 03"}, {23, "row 25"}, {24, ""}, {25, ""}}},
        {"the whole screen scrolled down", "\\033[T", {{1, ""}, {2, "row 01"}, {25, "row 24"}}},
        {"characters inserted", "\\033[2;2H\\033[2@", {{2, "r  ow 02"}, {3, "row 03"}}},
        {"characters deleted", "\\033[2;1H\\033[2P", {{2, "w 02"}, {3, "row 03"}}},
        {"erase to the end of the line", "\\033[2;4H\\033[K", {{2, "row"}, {3, "row 03"}}},
        {"erase to the start of the line", "\\033[2;4H\\033[1K", {{2, "    02"}, {1, "row 01"}}},
        {"characters erased", "\\033[2;1H\\033[3X", {{2, "    02"}}},
        {"erase below", "\\033[24;3H\\033[J", {{23, "row 23"}, {24, "ro"}, {25, ""}}},
        {"erase above", "\\033[2;3H\\033[1J", {{1, ""}, {2, "    02"}, {3, "row 03"}}},
        // Switching between 80 and 132 columns, where the program allowed it
        // (mode 40), clears the screen, homes the cursor and resets the
        // margins; the width stays 80.
        {"to 132 columns", "\\033[?40h\\033[5;8r\\033[3;4H\\033[?3hX\\033[8;1H\\nW",
         {{1, "X"}, {2, ""}, {8, ""}, {9, "W"}, {25, ""}}},
        {"back to 80 with other modes", "\\033[?40h\\033[4;1H\\033[?7;3lY", {{1, "Y"}, {4, ""}, {25, ""}}},
        {"the switch split across writes", "\\033[?40h\\033[?'; sleep 0.05; printf '3hZ", {{1, "Z"}, {2, ""}}},
        {"mode 30 is no switch", "\\033[?40h\\033[?30h\\033[2;1HQ", {{1, "row 01"}, {2, "Qow 02"}}},
        {"not allowed: tput init's ?3;4l clears nothing", "\\033[2;1H\\033[?3;4lQ", {{1, "row 01"}, {2, "Qow 02"}}},
        {"allowed, then not", "\\033[?40h\\033[?40l\\033[2;1H\\033[?3hQ", {{1, "row 01"}, {2, "Qow 02"}}},
        // Many more scrolls than rows: the rows stay in order however far
        // they have been turned round.
        {"a hundred lines from the bottom", "\\033[25;1H%s\\n' $(seq 1 100); printf '",
         {{1, "77"}, {12, "88"}, {24, "100"}, {25, ""}}},
    };
    for (auto& c : cases) {
        number_the_rows();
        ASSERT_EQ(sh(std::string("printf '") + c.output + "'"), 0) << c.name;
        for (auto& [row, text] : c.rows) EXPECT_EQ(trim_end(screen_text(row)), text) << c.name << ", row " << row;
    }

    // Rows moved keep their colours; cleared cells take the background of the
    // child's pen, as a terminal clears them.
    number_the_rows();
    ASSERT_EQ(sh("printf '\\033[44m\\033[3;1H\\033[L\\033[1;4H\\033[K\\033[0m'"), 0);
    EXPECT_EQ(attr_at(1, 4), attr::marked);
    EXPECT_EQ(attr_at(1, 3), attr::panel);
    EXPECT_EQ(attr_at(80, 3), attr::panel);
    EXPECT_EQ(attr_at(3, 1), attr::marked);
    EXPECT_EQ(attr_at(4, 1), attr::panel);
    EXPECT_EQ(attr_at(80, 1), attr::panel);
}

TEST_F(ChildConsole, ScrollingOnTheAlternateScreenLeavesThePrimaryAlone) {
    number_the_rows();
    gotoxy(1, 10);
    bool scrolled_shown = false;
    front.on_present = [&] {
        scrolled_shown = scrolled_shown || (trim_end(screen_text(1)) == "alt 16" && trim_end(screen_text(24)) == "alt 39");
    };
    ASSERT_EQ(sh("printf '\\033[?1049h'; printf 'alt %d\\n' $(seq 1 39); sleep 0.2; printf '\\033[?1049l'"), 0);
    EXPECT_TRUE(scrolled_shown);
    for (int row = 1; row <= 25; ++row) {
        char want[8];
        std::snprintf(want, sizeof want, "row %02d", row);
        EXPECT_EQ(trim_end(screen_text(row)), want) << row;
        EXPECT_EQ(attr_at(1, row), attr::marked) << row;
    }
    EXPECT_EQ(wherey(), 10);
}

TEST_F(ChildConsole, ExitStatuses) {
    struct { const char* script; int status; } cases[] = {
        {"exit 0", 0},
        {"exit 3", 3},
        {"kill -KILL $$", 128 + SIGKILL},
        {"kill -SEGV $$", 128 + SIGSEGV},
        {"kill -STOP $$; exit 6", 6},  // a stopped child is made to go on
    };
    for (auto& c : cases) EXPECT_EQ(sh(c.script), c.status) << c.script;
}

TEST_F(ChildConsole, AProgramThatCannotStartSaysSoOnTheScreenInTheUsersLanguage) {
    struct { language lang; const char* says; } cases[] = {
        {language::russian, "Неверная команда или имя файла"},
        {language::english, "Bad command or file name"},
    };
    for (auto& c : cases) {
        test::in_language shown(c.lang);
        clrscr();
        gotoxy(1, 4);
        EXPECT_EQ(run_child({"/nonexistent/program"}, "", {}), 127);
        EXPECT_EQ(trim_end(screen_text(4)), c.says);
        EXPECT_EQ(wherey(), 5);
    }
}

TEST_F(ChildConsole, DirectoryAndEnvironmentReachTheChild) {
    test::temp_dir dir;
    ASSERT_EQ(sh("pwd; echo \"$BP_EXTRA|$TERM|$COLUMNS|$(stty size)\"", dir.path(),
                 {"BP_EXTRA=42", "COLUMNS=132"}),
              0);
    EXPECT_EQ(trim_end(screen_text(1)), dir.path());
    EXPECT_EQ(trim_end(screen_text(2)), "42|xterm-256color|132|25 80");
}

TEST_F(ChildConsole, TerminalInputGoesToTheChildRawAndCtrlCStopsOnlyIt) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    front.input_fd = pipe_fds[0];

    ASSERT_EQ(write(pipe_fds[1], "hello\r", 6), 6);
    EXPECT_EQ(sh("read line; echo \"got:$line\""), 0);
    EXPECT_TRUE(screen_has("got:hello"));

    // The pty's line discipline turns the byte into SIGINT for the child's
    // group; this process, not in that group, carries on. The key is
    // "pressed" once the child shows it is running.
    bool pressed = false;
    front.on_present = [&] {
        if (!pressed && screen_has("ready")) pressed = write(pipe_fds[1], "\x03", 1) == 1;
    };
    EXPECT_EQ(sh("echo ready; sleep 20"), 128 + SIGINT);
    EXPECT_TRUE(pressed);

    close(pipe_fds[1]);
    close(pipe_fds[0]);
}

TEST_F(ChildConsole, KeysReachTheChildInTheModeItSet) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    front.input_fd = pipe_fds[0];
    // Up as the outer terminal sends it, once the child has switched on
    // application cursor keys.
    bool pressed = false;
    front.on_present = [&] {
        if (!pressed && screen_has("ready")) pressed = write(pipe_fds[1], "\x1b[A", 3) == 3;
    };
    EXPECT_EQ(sh("printf '\\033[?1h'; stty raw -echo; echo ready; r=$(dd bs=1 count=3 2>/dev/null | od -An -tx1);"
                 "stty sane; echo \"got:$r\""),
              0);
    EXPECT_TRUE(screen_has("got: 1b 4f 41"));
    close(pipe_fds[1]);
    close(pipe_fds[0]);
}

TEST_F(ChildConsole, ACursorMoveAloneIsShownAndTheCursorAndMouseModesReachTheFrontEnd) {
    std::vector<std::pair<int, int>> cursors;
    front.on_present = [&] {
        int col, row;
        console_cursor(col, row);
        cursors.push_back({col, row});
    };
    ASSERT_EQ(sh("printf hello; sleep 0.3; printf '\\033[10;20H\\033[?25l\\033[?1002h'; sleep 0.3;"
                 "printf '\\033[?25h\\033[?1002l\\033[1;1H'"),
              0);
    // Shown while the child ran, not only as it ended.
    EXPECT_NE(std::find(cursors.begin(), cursors.end(), std::pair{19, 9}), cursors.end());
    const std::vector<std::pair<bool, int>> want = {{false, 2}, {true, 0}};
    EXPECT_EQ(front.modes, want);
}

TEST_F(ChildConsole, TerminalQueriesAreAnswered) {
    // Full-screen programs ask where the cursor is; the answer comes back
    // through the pty as a terminal would give it.
    gotoxy(1, 3);
    ASSERT_EQ(sh("stty -icanon -echo min 1; printf '\\033[6n'; r=$(timeout --foreground 3 dd bs=1 count=6 2>/dev/null);"
                 "stty sane; printf '%s\\n' \"$r\" | tr '\\033' E"),
              0);
    EXPECT_EQ(trim_end(screen_text(3)), "E[3;1R");
}

TEST_F(ChildConsole, TheShellsDescriptorsAreNotInherited) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);  // not close-on-exec
    // The shell looks at its own descriptors itself: a pipeline or a listing
    // program would hold descriptors of its own while it looks.
    ASSERT_EQ(sh("i=0; while [ $i -lt 256 ]; do [ -e /proc/$$/fd/$i ] && printf '%s ' $i; i=$((i+1)); done"), 0);
    EXPECT_EQ(trim_end(screen_text(1)), "0 1 2");
    close(pipe_fds[0]);
    close(pipe_fds[1]);
}

TEST_F(ChildConsole, AnEndOfTerminalInputDoesNotStopTheChild) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    front.input_fd = pipe_fds[0];
    close(pipe_fds[1]);
    EXPECT_EQ(sh("sleep 0.2; echo still here"), 0);
    EXPECT_TRUE(screen_has("still here"));
    close(pipe_fds[0]);
}

TEST_F(ChildConsole, ADaemonKeepingTheTerminalOpenDoesNotHoldTheShell) {
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(sh("(trap '' HUP; exec sleep 30) & echo daemon $!"), 0);
    auto waited = std::chrono::steady_clock::now() - start;
    // Far below the daemon's life: the run ended when its child did.
    EXPECT_LT(waited, std::chrono::seconds(15));
    std::string line = screen_text(1);
    ASSERT_EQ(line.rfind("daemon ", 0), 0u) << line;
    kill(std::atoi(line.c_str() + 7), SIGKILL);
}

TEST_F(ChildConsole, MegabytesOfOutputAreDrawnInBatches) {
    // About 5 MB in 300000 lines.
    ASSERT_EQ(sh("yes 'a line of the output' | head -n 300000; echo end"), 0);
    EXPECT_EQ(trim_end(screen_text(23)), "a line of the output");
    EXPECT_EQ(trim_end(screen_text(24)), "end");
    EXPECT_EQ(wherey(), 25);
    // Shown a batch at a time, not once a line or once a read.
    EXPECT_LT(front.presents, 3000);
}

}  // namespace
}  // namespace bp

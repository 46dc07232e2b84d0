#include <gtest/gtest.h>

#include <functional>

#include "pc/attributes.h"
#include "pc/console.h"
#include "pc/cp866.h"
#include "shell/state.h"
#include "in_language.h"
#include "shell_run.h"
#include "temp_drive.h"

namespace bp::test {
namespace {

class MainLoop : public ::testing::Test {
protected:
    void SetUp() override {
        root.file("readme.txt", "hello");
        root.dir("dos");
        mount_drives({&root}, root.path());
    }
    temp_dir root;
};

TEST_F(MainLoop, KeyBarCellByCell) {
    run_shell({});
    EXPECT_EQ(screen_text(25), "1Help  2Copy   3Renmov 4Mkdir  5Delete 6Edit   7Pathmem8Memory 9Fl/Brf 10Quit   ");
    struct { int from, to; unsigned char attr; } spans[] = {
        {1, 1, 0x0D},   {2, 7, 0x20},   {8, 8, 0x0D},   {9, 15, 0x20},  {16, 16, 0x0D},
        {17, 23, 0x20}, {24, 24, 0x0D}, {25, 31, 0x20}, {32, 32, 0x0D}, {33, 39, 0x20},
        {40, 40, 0x0D}, {41, 47, 0x20}, {48, 48, 0x0D}, {49, 55, 0x20}, {56, 56, 0x0D},
        {57, 63, 0x20}, {64, 64, 0x0D}, {65, 71, 0x20}, {72, 73, 0x0D}, {74, 80, 0x20},
    };
    for (auto s : spans) EXPECT_TRUE(attrs_are(25, s.from, s.to, s.attr)) << s.from << ".." << s.to;
}

TEST_F(MainLoop, F10RestoresTheUserScreenAndExitsWithOne) {
    // The first user screen is what the machine showed before the shell.
    auto out = run_with_keys(
        [] {
            gotoxy(1, 3);
            textattr(0x1E);
            cputs("before the shell");
            bp::main();
        },
        {bios_key::down, key_char('x'), bios_key::f10});
    ASSERT_TRUE(out.exited);
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(screen_text(3, 1, 16), "before the shell");
    EXPECT_EQ(attr_at(1, 3), attr::marked);
    EXPECT_EQ(screen_text(1), std::string(80, ' '));
    EXPECT_EQ(attr_at(40, 1), 0x07);
    // Row 24 keeps the command line, row 25 is blank white on black.
    std::string prompt = "C:\\>x";
    EXPECT_EQ(screen_text(24, 1, 5), prompt);
    EXPECT_EQ(screen_text(25), std::string(80, ' '));
    EXPECT_TRUE(attrs_are(25, 1, 80, 0x0F));
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 25);
}

TEST_F(MainLoop, F7ShowsTheStoryPathAndKeepsItAcrossDirectories) {
    std::string before_row20;
    run_shell({bios_key::f7});
    EXPECT_EQ(screen_text(19, 45, 48), "C:\\ ");
    EXPECT_STREQ(paths, "C:\\");
    EXPECT_TRUE(attrs_are(19, 45, 80, 0x17));
    // Into DOS and back: the story path stays.
    run_shell({bios_key::f7, bios_key::enter});
    EXPECT_STREQ(full_path, "C:\\DOS");
    EXPECT_EQ(screen_text(19, 45, 48), "C:\\ ");
}

// F1's window, cell by cell while it waits, and the screen exactly as it
// was once any key has closed it; that key does nothing else.
// The window's frame and size are the same in both languages; its lines are the language's.
struct help_case {
    language lang;
    const char* first;   // row 3, columns 7 to 30
    const char* second;  // row 4, columns 8 to 22
    const char* last;    // row 22, columns 8 to 41
};

class HelpWindow : public MainLoop, public testing::WithParamInterface<help_case> {};

INSTANTIATE_TEST_SUITE_P(
    BothLanguages, HelpWindow,
    testing::Values(help_case{language::russian, " F1         эта справка "_866, "F2         копи"_866,
                              "Esc        очистить командную стро"_866},
                    help_case{language::english, " F1         this help   ", "F2         copy",
                              "Esc        clear the command line "}),
    [](const testing::TestParamInfo<help_case>& i) { return i.param.lang == language::english ? "English" : "Russian"; });

TEST_P(HelpWindow, F1ShowsTheKeysAndAnyKeyPutsTheScreenBack) {
    test::in_language shown_in(GetParam().lang);
    // Before and after in one run: another run may read other disk figures.
    std::vector<unsigned char> before(4000), shown(4000), after(4000);
    run_with_keys([] { bp::main(); }, {bios_key::down, bios_key::f1, bios_key::down}, [&](std::size_t i) {
        if (i == 1) gettext(1, 1, 80, 25, before.data());
        if (i == 2) gettext(1, 1, 80, 25, shown.data());
    });
    gettext(1, 1, 80, 25, after.data());
    EXPECT_EQ(before, after);
    EXPECT_EQ(curfile, 1) << "the key that closed the window moved the cursor";

    auto cell = [&](int col, int row) { return &shown[static_cast<std::size_t>(((row - 1) * 80 + col - 1) * 2)]; };
    auto old = [&](int col, int row) { return &before[static_cast<std::size_t>(((row - 1) * 80 + col - 1) * 2)]; };
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col) {
            SCOPED_TRACE(testing::Message() << "row " << row << " col " << col);
            bool window = col >= 3 && col <= 77 && row <= 24;
            bool shadow = !window && ((row == 25 && col >= 5 && col <= 79) || (col >= 78 && col <= 79 && row >= 2));
            if (window) {
                EXPECT_EQ(cell(col, row)[1], attr::dialog);
            } else if (shadow) {
                EXPECT_EQ(cell(col, row)[0], old(col, row)[0]);  // the text stays readable
                EXPECT_EQ(cell(col, row)[1], 0x08);
            } else {
                EXPECT_EQ(cell(col, row)[0], old(col, row)[0]);
                EXPECT_EQ(cell(col, row)[1], old(col, row)[1]);
            }
        }
    struct { int col, row; unsigned char ch; } frame[] = {
        {6, 2, 0xC9}, {74, 2, 0xBB}, {6, 23, 0xC8}, {74, 23, 0xBC}, {20, 2, 0xCD}, {6, 12, 0xBA}, {74, 12, 0xBA},
        {5, 12, ' '}, {75, 12, ' '}, {40, 1, ' '}, {40, 24, ' '},
    };
    for (auto f : frame) EXPECT_EQ(cell(f.col, f.row)[0], f.ch) << f.col << "," << f.row;
    auto text = [&](int row, int from, int to) {
        std::string out;
        for (int col = from; col <= to; ++col) out += static_cast<char>(cell(col, row)[0]);
        return out;
    };
    EXPECT_EQ(text(2, 37, 42), " Help ");
    EXPECT_EQ(text(23, 33, 47), " Press any key ");
    // One key a row, from F1 at the top to Esc at the bottom.
    EXPECT_EQ(text(3, 7, 30), GetParam().first);
    EXPECT_EQ(text(4, 8, 22), GetParam().second);
    EXPECT_EQ(text(16, 8, 17), "PgUp PgDn ");
    EXPECT_EQ(text(21, 8, 17), "Ctrl-R    ");
    EXPECT_EQ(text(22, 8, 41), GetParam().last);
}

// The drain takes only what came while the shell was busy with a key;
// what came together in one wait is all used, in order.
TEST(KeyDrain, KeysOfOneWaitStayKeysTypedWhileBusyGo) {
    temp_dir d;
    for (const char* n : {"a", "b", "c", "d", "e", "f"}) d.file(n);
    mount_drives({&d}, d.path());
    const auto down = bios_key::down;
    struct {
        const char* what;
        std::vector<std::uint16_t> script;
        std::function<void(std::size_t)> before_key;
        int curfile;
        std::string line;
    } cases[] = {
        {"three Downs in one wait", {down}, [&](std::size_t) {
             arrive_together(down);
             arrive_together(down);
         }, 3, ""},
        {"typed while busy: dropped, F10 too", {down, down}, [&](std::size_t i) {
             if (i != 1) return;
             type_ahead(down);
             type_ahead(bios_key::f10);
         }, 2, ""},
        {"one wait's keys stay, the busy ones behind them go", {down}, [&](std::size_t) {
             arrive_together(down);
             arrive_together(key_char('x'));
             type_ahead(down);
             type_ahead(key_char('y'));
         }, 2, "x"},
        {"a paste while busy stays", {down}, [&](std::size_t) {
             type_ahead(key_char('p'), 1);
             type_ahead(key_char('q'), 1);
         }, 1, "pq"},
        {"held key: repeats while busy leave no backlog", {down, down, down}, [&](std::size_t) {
             for (int k = 0; k < 5; ++k) type_ahead(down);
         }, 3, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto out = run_with_keys([] { bp::main(); }, c.script, c.before_key);
        EXPECT_FALSE(out.exited);
        EXPECT_EQ(curfile, c.curfile);
        EXPECT_EQ(trim_end(screen_text(24)), "C:\\>" + c.line);
    }
}

// The same through the terminal's decoding: one read is one burst.
TEST(KeyDrain, OneReadOfTheTerminalIsUsedWhole) {
    temp_dir d;
    for (const char* n : {"a", "b", "c", "d", "e", "f"}) d.file(n);
    mount_drives({&d}, d.path());
    run_with_reads([] { bp::main(); }, {"ls -la"});
    EXPECT_EQ(trim_end(screen_text(24)), "C:\\>ls -la");
    run_with_reads([] { bp::main(); }, {"\x1b[B\x1b[B\x1b[B"});
    EXPECT_EQ(curfile, 3);
    // Into the copy dialog: F2, then the destination in one read.
    run_with_reads([] { bp::main(); }, {"\x1bOQ", "D:\\"});
    bool shown = false;
    for (int r = 1; r <= 23; ++r) shown = shown || screen_text(r).find("║ D:\\ ") != std::string::npos;
    EXPECT_TRUE(shown) << screen_text(11);
}

}  // namespace
}  // namespace bp::test

namespace bp::test {
namespace {

// With no entry no cursor bar is drawn, which is what otherwise sets the
// panel's attribute back: every refresh and redraw must not depend on it.
TEST(EmptyListing, IsDrawnInThePanelsColours) {
    temp_dir root, other;
    other.file("LAST.TXT", "x");
    const std::vector<std::uint16_t> f4_esc = {bios_key::f4, bios_key::esc};
    struct {
        const char* what;
        temp_dir* drive;
        std::vector<std::uint16_t> keys;
    } cases[] = {
        {"start", &root, {}},
        {"F7", &root, {bios_key::f7}},
        {"F4 then Esc", &root, f4_esc},
        {"F9", &root, {bios_key::f9}},
        {"F9 twice", &root, {bios_key::f9, bios_key::f9}},
        {"F7, F4 Esc, F9", &root, {bios_key::f7, bios_key::f4, bios_key::esc, bios_key::f9}},
        {"F5 deletes the last file", &other, {bios_key::f5, key_char('y'), bios_key::f7, bios_key::f9}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        mount_drives({c.drive}, c.drive->path());
        run_shell(c.keys);
        ASSERT_EQ(numfile, 0);
        for (int r = 1; r <= 23; ++r)
            for (int col = 1; col <= 80; ++col)
                ASSERT_EQ(attr_at(col, r), attr::panel) << "row " << r << " column " << col;
    }
}

}  // namespace
}  // namespace bp::test

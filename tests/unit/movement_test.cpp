/*
 * Checks where the cursor keys, paging and the F9 view switch leave the cursor and the visible
 * range, and how much of the panel is redrawn. Tests mount a directory of numbered files, run the
 * shell on a key script, then read the globals it leaves behind and the screen cells.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "shell/state.h"
#include "shell_run.h"
#include "temp_drive.h"
#include "pc/attributes.h"

namespace bp::test {
namespace {

// A root directory of n files F000.DAT, F001.DAT, ...: entry i is file i.
class Movement : public ::testing::Test {
protected:
    void make(int n) { numbered_files(root, n);
        mount_drives({&root}, root.path()); }
    static std::vector<std::uint16_t> times(int n, std::uint16_t key) { return std::vector<std::uint16_t>(n, key); }
    temp_dir root;
};

// One key script and the state it must end in; mode 1 is the full view, 0 the brief one.
struct move_case {
    const char* what;
    int entries;
    std::vector<std::uint16_t> keys;
    int mode, curfile, first_file, last_file;
};

TEST_F(Movement, CursorAndVisibleRange) {
    // Left and Right move by 19, a column of names, and the range scrolls just far enough to hold
    // the cursor. In brief view 50 + 19 = 69, and 57 entries ending there start at 13. Leaving
    // brief view keeps the cursor's column: entry 45 is in the third, 38 to 56, so first_file
    // becomes 38, and going back extends that range to 94.
    std::vector<move_case> cases = {
        {"Right from 0 in 30", 30, {bios_key::right}, 1, 19, 1, 19},
        {"Right twice in 30", 30, {bios_key::right, bios_key::right}, 1, 29, 11, 29},
        {"Right from 50 brief", 100, keys({{bios_key::f9}, times(50, bios_key::down), {bios_key::right}}), 0, 69, 13, 69},
        {"F9 from 45 brief", 100, keys({{bios_key::f9}, times(45, bios_key::down), {bios_key::f9}}), 1, 45, 38, 56},
        {"F9 back to brief", 100, keys({{bios_key::f9}, times(45, bios_key::down), {bios_key::f9, bios_key::f9}}), 0, 45, 38, 94},
        {"Up at 0", 30, {bios_key::up, bios_key::home}, 1, 0, 0, 18},
        {"Left at 0", 30, {bios_key::left}, 1, 0, 0, 18},
        {"End then Down", 30, {bios_key::end, bios_key::down}, 1, 29, 11, 29},
        {"Home from the end", 30, {bios_key::end, bios_key::home}, 1, 0, 0, 18},
        {"Up scrolls by one", 30, {bios_key::end, bios_key::left, bios_key::up}, 1, 9, 9, 27},
        // PgUp and PgDn: a page of the view, 19 entries full, 57 brief.
        {"PgDn from 0 in 30", 30, {bios_key::pgdn}, 1, 19, 1, 19},
        {"PgDn twice in 30", 30, {bios_key::pgdn, bios_key::pgdn}, 1, 29, 11, 29},
        {"PgUp from the end in 30", 30, {bios_key::end, bios_key::pgup}, 1, 10, 10, 28},
        {"PgUp at 0", 30, {bios_key::down, bios_key::pgup}, 1, 0, 0, 18},
        {"PgDn brief", 100, {bios_key::f9, bios_key::pgdn}, 0, 57, 1, 57},
        {"PgUp brief from the end", 100, {bios_key::f9, bios_key::end, bios_key::pgup}, 0, 42, 42, 98},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs its own directory: in a shared one the files of a 100-entry case would
        // still be listed in a later case of 30.
        temp_dir d;
        numbered_files(d, c.entries);
        mount_drives({&d}, d.path());
        run_shell(c.keys);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(curfile, c.curfile);
        EXPECT_EQ(first_file, c.first_file);
        EXPECT_EQ(last_file, c.last_file);
        // name_attr counts from the top of the view, not from entry 0: cursor 29 with first_file
        // 11 is cell 18.
        EXPECT_EQ(name_attr(curfile - first_file), attr::cursor_bar);
        char want[16];
        std::snprintf(want, sizeof want, "f%03d.dat    ", c.first_file);
        EXPECT_EQ(name_cell(0), want);
    }
}

// A mark painted on the panel survives a move inside the visible range
// (two names redrawn) and is gone once the range scrolls (whole panel).
TEST_F(Movement, RedrawsTwoNamesInsideTheRangeAndThePanelWhenItScrolls) {
    make(30);
    // The array counts from 0 and char_at from 1, column first, so [10][30] is char_at(31, 11).
    auto paint = [](std::size_t) { (*screen_ptr)[10][30].ch = '#'; };
    run_with_keys([] { bp::main(); }, {bios_key::down, bios_key::down}, paint);
    EXPECT_EQ(char_at(31, 11), '#');
    EXPECT_EQ(name_attr(0), attr::panel);
    EXPECT_EQ(name_attr(1), attr::panel);
    EXPECT_EQ(name_attr(2), attr::cursor_bar);

    int painted = 0;
    // Eighteen Downs reach entry 18, the last of range 0 to 18, and the nineteenth scrolls.
    // Counting the paint proves that the mark was there to be wiped.
    run_with_keys([] { bp::main(); }, keys({times(18, bios_key::down), {bios_key::down}}),
                  [&](std::size_t i) {
                      if (i == 18) { (*screen_ptr)[10][30].ch = '#'; ++painted; }
                  });
    EXPECT_EQ(painted, 1);
    EXPECT_NE(char_at(31, 11), '#');
    EXPECT_EQ(first_file, 1);
}

TEST_F(Movement, ViewSwitchRedrawsFrameAndTitle) {
    make(3);
    run_shell({bios_key::f9});
    EXPECT_EQ(screen_text(2, 1, 40), "║    Name    │    Name    │    Name    ║");
    EXPECT_EQ(screen_text(1, 18, 22), " C:\\ ");
    // Two toggles ending in mode 1 show that a run starts in full view even after one that ended
    // in brief.
    run_shell({bios_key::f9, bios_key::f9});
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(screen_text(2, 1, 40), "║    Name    │  Size   │  Date  │ Time ║");
}

}  // namespace
}  // namespace bp::test

/*
 * Scripted keys are run through the shell, then its global state is read: the marked indices in
 * ins_file, their count in num_ins, the cursor in curfile and the colours on the screen. Files
 * must exist and the drive be mounted before a run, and each run is expected to start with no
 * marks and the cursor on entry 0.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "pc/attributes.h"
#include "pc/console.h"
#include "shell/state.h"
#include "shell_run.h"
#include "temp_drive.h"

namespace bp::test {
namespace {

class Marking : public ::testing::Test {
protected:
    void make(int n) {
        numbered_files(root, n);
        mount_drives({&root}, root.path());
    }
    static std::vector<std::uint16_t> times(int n, std::uint16_t key) { return std::vector<std::uint16_t>(n, key); }
    // Only the first num_ins entries of ins_file count as marks.
    std::vector<int> marks() const { return std::vector<int>(ins_file, ins_file + num_ins); }
    temp_dir root;
};

TEST_F(Marking, MarksStaySortedWhateverTheOrder) {
    make(12);
    // Insert also steps down, so the cursor goes 5, 6, 2, 3, 9, 10: marks are made in the order 5,
    // 2, 9.
    run_shell(keys({times(5, bios_key::down), {bios_key::insert}, times(4, bios_key::up), {bios_key::insert}, times(6, bios_key::down), {bios_key::insert}}));
    EXPECT_EQ(marks(), (std::vector<int>{2, 5, 9}));
    EXPECT_EQ(curfile, 10);
    for (int i : {2, 5, 9}) EXPECT_EQ(name_attr(i), attr::marked) << i;
    EXPECT_EQ(name_attr(3), attr::panel);
}

TEST_F(Marking, InsertTogglesAndMovesOn) {
    make(4);
    // Marks entry 0 and moves to 1, goes back up, then unmarks 0 and moves to 1 again.
    run_shell({bios_key::insert, bios_key::up, bios_key::insert});
    EXPECT_TRUE(marks().empty());
    EXPECT_EQ(name_attr(0), attr::panel);
    EXPECT_EQ(curfile, 1);
    // On the last entry the mark toggles and the cursor stays.
    run_shell({bios_key::end, bios_key::insert});
    EXPECT_EQ(marks(), std::vector<int>{3});
    EXPECT_EQ(curfile, 3);
    // The cursor bar's colour wins over the mark's.
    EXPECT_EQ(name_attr(3), attr::cursor_bar);
}

TEST_F(Marking, TwentyFiveInsertsScrollWithEveryVisibleMarkShown) {
    make(30);
    run_shell(times(25, bios_key::insert));
    ASSERT_EQ(num_ins, 25);
    EXPECT_EQ(ins_file[0], 0);
    EXPECT_EQ(ins_file[24], 24);
    EXPECT_EQ(curfile, 25);
    // Entry 25 is at offset 25 - 7 = 18, so offsets 0 to 17 show entries 7 to 24, all marked.
    EXPECT_EQ(first_file, 7);
    for (int i = 0; i <= 17; ++i) EXPECT_EQ(name_attr(i), attr::marked) << "offset " << i;
    EXPECT_EQ(name_attr(18), attr::cursor_bar);
}

TEST_F(Marking, FiftyFirstMarkIsRefusedWithABeep) {
    make(60);
    unsigned before = 0;
    // Index 50 is the 51st Insert; counting beeps just before it leaves out earlier ones.
    run_with_keys([] { bp::main(); }, times(51, bios_key::insert),
                  [&](std::size_t i) { if (i == 50) before = console_beeps(); });
    EXPECT_EQ(num_ins, 50);
    EXPECT_EQ(ins_file[49], 49);
    EXPECT_EQ(console_beeps(), before + 1);
    // The refused Insert still moves the cursor on.
    EXPECT_EQ(curfile, 51);
    // Unmarking still works when the list is full.
    run_shell(keys({times(50, bios_key::insert), {bios_key::home, bios_key::insert}}));
    EXPECT_EQ(num_ins, 49);
    EXPECT_EQ(ins_file[0], 1);
}

TEST_F(Marking, RefreshEmptiesTheMarks) {
    make(5);
    root.dir("SUB");
    run_shell({bios_key::down, bios_key::insert, bios_key::end, bios_key::enter, bios_key::enter});  // into SUB and back up
    EXPECT_EQ(num_ins, 0);
    EXPECT_EQ(curfile, 0);
}

}  // namespace
}  // namespace bp::test

// The cursor and the marks across a refresh of the same directory: Ctrl-R,
// and F2 to F5 with their cancels.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "host/pc/pc_machine_testing.h"
#include "pc/attributes.h"
#include "pc/machine.h"
#include "shell/keep_place.h"
#include "shell/state.h"
#include "shell_run.h"
#include "temp_drive.h"

namespace bp::test {
namespace {

std::vector<std::uint16_t> downs(int n) { return std::vector<std::uint16_t>(static_cast<std::size_t>(n), bios_key::down); }

// A root of 40 files F000.DAT ... F039.DAT: entry i is file i.
class KeepPlace : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(use_own_interpreter()) << "run through ctest";
        numbered_files(root, 40);
        mount_drives({&root}, root.path());
    }
    // Runs the keys; change (when given) acts as another program does just
    // before key number at.
    void run(const std::vector<std::uint16_t>& k, std::size_t at = 0, const std::function<void()>& change = {}) {
        run_with_keys([] { bp::main(); }, k, [&](std::size_t i) {
            if (change && i == at) change();
        });
    }
    std::string cursor_name() const { return numfile ? files[curfile].ff_name : ""; }
    temp_dir root;
};

TEST_F(KeepPlace, CtrlRReadsAgainAndKeepsTheCursorAndTheMarksOfEntriesStillThere) {
    // Marks on F002 and F007, the cursor on F005; then another program adds
    // a file before them all and removes F007.
    auto k = keys({downs(2), {bios_key::insert}, downs(4), {bios_key::insert, bios_key::up, bios_key::up, bios_key::up, bios_key::ctrl_r}});
    run(k, k.size() - 1, [&] {
        root.file("F0015.DAT");
        std::remove((root / "F007.DAT").c_str());
    });
    EXPECT_EQ(numfile, 40);
    EXPECT_STREQ(files[2].ff_name, "f0015.dat");
    EXPECT_EQ(cursor_name(), "f005.dat");
    EXPECT_EQ(curfile, 6);
    ASSERT_EQ(num_ins, 1);
    EXPECT_EQ(ins_file[0], 3);
    EXPECT_STREQ(files[3].ff_name, "f002.dat");
    // As the panel shows it: the mark yellow, the new file plain, the bar on F005.
    EXPECT_EQ(name_attr(3), attr::marked);
    EXPECT_EQ(name_attr(2), attr::panel);
    EXPECT_EQ(name_attr(6), attr::cursor_bar);
    EXPECT_EQ(trim(name_cell(2)), "f0015.dat");
    EXPECT_EQ(screen_text(8, 43, 68), "This path have 40 file(s).");
}

// On a later page: entries the panel has not drawn since the read keep the
// case the search gave them, and the cursor still finds its own.
TEST_F(KeepPlace, CtrlROnALaterPageFindsTheEntryNotItsIndex) {
    auto k = keys({{bios_key::end}, {bios_key::up, bios_key::ctrl_r}});
    run(k, k.size() - 1, [&] { root.file("A.DAT"); });
    EXPECT_EQ(cursor_name(), "f038.dat");
    EXPECT_EQ(curfile, 39);
    EXPECT_EQ(name_attr(curfile - first_file), attr::cursor_bar);
}

struct after_case {
    const char* what;
    std::vector<std::uint16_t> keys;
    const char* cursor;  // the cursor entry's name afterwards
    int first_file;
};

TEST_F(KeepPlace, AfterF2ToF5AndTheirCancelsTheCursorStaysOnItsEntryOrItsPlace) {
    const std::uint16_t yes = key_char('y');
    const after_case cases[] = {
        {"F2 Esc", keys({downs(3), {bios_key::f2, bios_key::esc}}), "f003.dat", 0},
        {"F3 Esc", keys({downs(3), {bios_key::f3, bios_key::esc}}), "f003.dat", 0},
        {"F4 Esc", keys({downs(3), {bios_key::f4, bios_key::esc}}), "f003.dat", 0},
        {"F5 refused", keys({downs(3), {bios_key::f5, key_char('n')}}), "f003.dat", 0},
        {"F4 makes a directory", keys({downs(3), {bios_key::f4}, key_text("NEWDIR"), {bios_key::enter}}), "f003.dat", 0},
        {"F2 copies the cursor entry", keys({downs(3), {bios_key::f2}, key_text("Z.DAT"), {bios_key::enter}}), "f003.dat", 0},
        // Another marked entry deleted: the cursor's entry moved up by one.
        {"F5 of a marked other entry", keys({downs(2), {bios_key::insert}, downs(2), {bios_key::f5, yes}}), "f005.dat", 0},
        // The cursor's own entry gone: the one now at its place.
        {"F5 of the cursor entry", keys({downs(5), {bios_key::f5, yes}}), "f006.dat", 0},
        // Renamed in place, it is still the cursor's entry, under its new
        // name, here the last one; moved away, the one now at its place.
        {"F3 renames it", keys({downs(5), {bios_key::f3}, key_text("Y.DAT"), {bios_key::enter}}), "y.dat", 21},
        {"F3 renames it to a long name", keys({downs(5), {bios_key::f3}, key_text("a long name.dat"), {bios_key::enter}}),
         "alongn~1.dat", 0},
        {"F3 moves it into a directory",
         keys({{bios_key::f4}, key_text("SUB"), {bios_key::enter}, downs(5), {bios_key::f3}, key_text("SUB"), {bios_key::enter}}),
         "f006.dat", 0},
        // A whole redraw keeps the place too; entering a directory starts
        // at its first entry.
        {"a command", keys({downs(5), key_text("echo hi"), {bios_key::enter}}), "f005.dat", 0},
        {"Ctrl-O at the end", keys({{bios_key::end, bios_key::ctrl_o, bios_key::ctrl_o}}), "f039.dat", 21},
        {"F8 at the end", keys({{bios_key::end, bios_key::f8, bios_key::esc}}), "f039.dat", 21},
        {"F6", keys({downs(3), {bios_key::f6}}), "f003.dat", 0},
        {"Enter into a directory", keys({{bios_key::f4}, key_text("SUB"), {bios_key::enter, bios_key::end, bios_key::enter}}),
         "..", 0},
        // 21 marked at the end deleted: the 19 left fill the page from the top.
        {"F5 shrinks the listing to a page",
         keys({downs(19), std::vector<std::uint16_t>(21, bios_key::insert), {bios_key::f5, yes}}), "f018.dat", 0},
        // On a later page the range stays as it was, as far as the listing
        // still fills the page.
        {"F2 Esc at the end", keys({{bios_key::end, bios_key::f2, bios_key::esc}}), "f039.dat", 21},
        {"F5 of the last entry", keys({{bios_key::end, bios_key::f5, yes}}), "f038.dat", 20},
    };
    // An editor that is there and ends at once.
    struct editor {
        editor() { ::setenv("VISUAL", "true", 1); }
        ~editor() { ::unsetenv("VISUAL"); }
    } visual;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir d;
        numbered_files(d, 40);
        mount_drives({&d}, d.path());
        run(c.keys);
        EXPECT_EQ(cursor_name(), c.cursor);
        EXPECT_EQ(first_file, c.first_file);
        EXPECT_EQ(name_attr(curfile - first_file), attr::cursor_bar);
        EXPECT_EQ(name_attr(curfile - first_file == 0 ? 1 : 0), attr::panel);
        // The panel is drawn from there.
        EXPECT_EQ(trim(name_cell(0)), files[first_file].ff_name);
    }
}

// Before a child runs the entry array goes back to the heap; the redraw
// after it finds the cursor's entry from what was kept.
TEST_F(KeepPlace, TheEntryArrayIsGivenBackBeforeAChildAndThePlaceKept) {
    run(downs(7));
    std::size_t blocks = heap_blocks();
    give_back_listing();
    EXPECT_EQ(heap_blocks(), blocks - 1);
    EXPECT_EQ(files, nullptr);
    EXPECT_EQ(numfile, 0);
    give_back_listing();  // a second command on the user screen: nothing more to give
    EXPECT_STREQ(place_before_redraw().name, "f007.dat");
    EXPECT_EQ(place_before_redraw().name[0], '\0');  // taken once
}

// The next command offers the entry the cursor stayed on, not "..".
TEST_F(KeepPlace, F3AfterF2EscOffersTheSameEntry) {
    root.file("SUB/NOTE.TXT", "n");
    mount_drives({&root}, root / "SUB");
    std::string offered;
    auto k = keys({{bios_key::down, bios_key::f2, bios_key::esc, bios_key::f3, bios_key::esc}});
    run_with_keys([] { bp::main(); }, k, [&](std::size_t i) {
        if (i == 4) offered = trim(screen_text(14, 8, 72));
    });
    EXPECT_EQ(offered, "Rename note.txt to");
}

}  // namespace
}  // namespace bp::test

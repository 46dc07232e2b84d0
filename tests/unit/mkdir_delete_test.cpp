/*
 * Runs the whole shell on scripted keys against a temporary directory mounted as its drive, to
 * check making directories with F4 and deleting entries with F5. Each fixture fills the directory
 * and mounts it before the first key is sent. The tests then compare three things: what is left on
 * the host, the shell's own counters after the run, and text read from the screen while a dialog
 * is still open.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "pc/cp866.h"
#include "shell/state.h"
#include "shell_run.h"
#include "temp_drive.h"

namespace bp::test {
namespace {

class Mkdir : public ::testing::Test {
protected:
    void SetUp() override {
        // The only entry, so numfile reads 1 when nothing was made and 2 after one new directory.
        root.file("A.TXT", "a");
        mount_drives({&root}, root.path());
    }
    temp_dir root;
};

TEST_F(Mkdir, ConfirmedMakesTheDirectoryAndRefreshes) {
    // Insert leaves a mark behind before F4, so the zero num_ins below shows that the refresh
    // dropped it.
    run_shell(keys({{bios_key::down, bios_key::insert, bios_key::f4}, key_text("Newdir"), {bios_key::enter}}));
    EXPECT_TRUE(root.exists("Newdir"));  // made as typed
    EXPECT_EQ(curfile, 0);
    EXPECT_EQ(num_ins, 0);
    EXPECT_EQ(numfile, 2);
    EXPECT_EQ(screen_text(4, 2, 24), "NEWDIR      │ SUB-DIR │");
}

TEST_F(Mkdir, CancelledMakesNothing) {
    run_shell(keys({{bios_key::f4}, key_text("X1"), {bios_key::esc}}));
    EXPECT_FALSE(root.exists("X1"));
    // Right moves off the confirming button, so this Enter cancels although a name was typed.
    run_shell(keys({{bios_key::f4}, key_text("X2"), {bios_key::right, bios_key::enter}}));
    EXPECT_FALSE(root.exists("X2"));
    EXPECT_EQ(numfile, 1);
}

TEST_F(Mkdir, EmptyNameIsRefusedWithItsMessage) {
    error_boxes b;
    // The first Enter accepts the empty field, the second closes the error box.
    run_with_keys([] { bp::main(); }, {bios_key::f4, bios_key::enter, bios_key::enter}, b.watch());
    ASSERT_EQ(b.seen.size(), 1u);
    EXPECT_EQ(b.seen[0], "Ошибка при создании директории");
    EXPECT_EQ(numfile, 1);
}

TEST_F(Mkdir, PromptNamesTheCurrentPath) {
    std::string prompt;
    // At i == 1 F4 has been handled and Esc has not, so the dialog is still on screen.
    run_with_keys([] { bp::main(); }, {bios_key::f4, bios_key::esc},
                  [&](std::size_t i) { if (i == 1) prompt = screen_text(14, 8, 40); });
    EXPECT_EQ(trim(prompt), "Make directory in C:\\");
}

// GoogleTest builds a new fixture for each test, so files deleted in one are back for the next.
class Delete : public ::testing::Test {
protected:
    void SetUp() override {
        root.file("A.TXT", "a");
        root.file("B.TXT", "b");
        root.file("C.TXT", "c");
        root.file("FULL/INSIDE.TXT", "i");
        root.dir("EMPTY");
        // Entries: A.TXT B.TXT C.TXT EMPTY FULL
        mount_drives({&root}, root.path());
    }
    temp_dir root;
};

TEST_F(Delete, AnswersYesNoEscAndUpperCaseIgnored) {
    // With no marks made, F5 acts on the entry under the cursor, here A.TXT.
    run_shell({bios_key::f5, key_char('n')});
    EXPECT_TRUE(root.exists("A.TXT"));
    run_shell({bios_key::f5, bios_key::esc});
    EXPECT_TRUE(root.exists("A.TXT"));
    // Y and N in upper case leave the question open; y then deletes.
    std::string question;
    // Read at i == 3, after Y and N but before y: the question still being there shows that
    // neither capital answered it.
    run_with_keys([] { bp::main(); }, {bios_key::f5, key_char('Y'), key_char('N'), key_char('y')},
                  [&](std::size_t i) { if (i == 3) question = screen_text(10, 20, 58); });
    EXPECT_EQ(trim(question), "Delete file(s)? (Y/N)");
    EXPECT_FALSE(root.exists("A.TXT"));
    EXPECT_TRUE(root.exists("B.TXT"));
    EXPECT_EQ(numfile, 4);
}

TEST_F(Delete, MarkedEntriesInOrderWithOneBoxPerFailure) {
    error_boxes b;
    // Mark B.TXT, C.TXT, FULL and EMPTY; the cursor entry A.TXT is not
    // marked. FULL, not empty, asks a second time: kept on 'n', no box.
    run_with_keys([] { bp::main(); },
                  {bios_key::down, bios_key::insert, bios_key::insert, bios_key::insert, bios_key::insert, bios_key::f5, key_char('y'), key_char('n')}, b.watch());
    EXPECT_TRUE(root.exists("A.TXT"));
    EXPECT_FALSE(root.exists("B.TXT"));
    EXPECT_FALSE(root.exists("C.TXT"));
    EXPECT_FALSE(root.exists("EMPTY"));
    EXPECT_TRUE(root.read("FULL/INSIDE.TXT") == "i");
    // Declining the second question is a choice, not a failure, so it raises no box.
    EXPECT_TRUE(b.seen.empty());
    EXPECT_EQ(num_ins, 0);
}

TEST_F(Delete, ReadOnlyFilesAreRefusedOneBoxEach) {
    // POSIX lets a file be unlinked whatever its own mode, if its directory is writable, so the
    // refusal has to come from the shell.
    for (const char* f : {"A.TXT", "B.TXT", "C.TXT"}) ::chmod((root / f).c_str(), 0444);
    error_boxes b;
    run_with_keys([] { bp::main(); },
                  {bios_key::insert, bios_key::insert, bios_key::insert, bios_key::f5, key_char('y'), bios_key::enter, bios_key::enter, bios_key::enter}, b.watch());
    EXPECT_EQ(b.seen.size(), 3u);
    // Each box says why.
    for (const auto& m : b.seen) EXPECT_EQ(m, "Только для чтения, оставлено");
    EXPECT_EQ(root.read("B.TXT"), "b");
}

TEST_F(Delete, ParentEntryIsRefused) {
    // Mounted inside a subdirectory, the listing opens with the parent entry, and F5 without a
    // cursor move lands on it.
    mount_drives({&root}, root / "FULL");
    error_boxes b;
    run_with_keys([] { bp::main(); }, {bios_key::f5, key_char('y'), bios_key::enter}, b.watch());
    ASSERT_EQ(b.seen.size(), 1u);
    EXPECT_EQ(b.seen[0], "Нельзя удалить директорий");
    EXPECT_TRUE(root.exists("FULL/INSIDE.TXT"));
}

}  // namespace
}  // namespace bp::test

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>

#include "other_user.h"
#include "shell/main_loop.h"
#include "shell/state.h"
#include "shell_run.h"
#include "temp_drive.h"

namespace bp::test {
namespace {

ino_t inode(const std::string& path) {
    struct stat st{};
    ::stat(path.c_str(), &st);
    return st.st_ino;
}

// Drives C: and D: on temporary directories; the shell starts in C:\.
// Entries of C:\: A.TXT, B.TXT, DEST, SUB.
class CopyRename : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(use_own_interpreter()) << "run through ctest";
        c.file("A.TXT", "alpha");
        c.file("B.TXT", "bravo");
        c.dir("DEST");
        c.file("SUB/X.TXT", "x");
        d.file("OLD.TXT", "old");
        mount_drives({&c, &d}, c.path());
    }

    // Runs the shell; every error box met is recorded by its message.
    std::vector<std::string> run(const std::vector<std::uint16_t>& k) {
        error_boxes b;
        run_with_keys([] { bp::main(); }, k, b.watch());
        return b.seen;
    }

    // F2 or F3 on the cursor entry (or the marks) to the typed destination.
    static std::vector<std::uint16_t> to(std::uint16_t fkey, const std::string& dest, int boxes = 0) {
        auto k = keys({{fkey}, key_text(dest), {bios_key::enter}});
        for (int i = 0; i < boxes; ++i) k.push_back(bios_key::f1);
        return k;
    }

    bool no_temp_left() const {
        return c.no_copy_temps() && c.no_copy_temps("DEST") && d.no_copy_temps();
    }

    temp_dir c, d;
};

TEST_F(CopyRename, CopyIntoADirectoryUnderItsOwnName) {
    EXPECT_TRUE(run(keys({{bios_key::insert, bios_key::insert}, to(bios_key::f2, "DEST")})).empty());
    EXPECT_EQ(c.read("DEST/A.TXT"), "alpha");
    EXPECT_EQ(c.read("DEST/B.TXT"), "bravo");  // the host name, not the shown one
    EXPECT_EQ(c.read("A.TXT"), "alpha");
    EXPECT_TRUE(no_temp_left());
    // The interpreter's messages are gone again: the shell's screen is whole.
    EXPECT_EQ(screen_text(25, 1, 12), "1Help  2Copy");
    EXPECT_EQ(screen_text(24, 1, 5), "C:\\> ");
    // The story path as proposed, an absolute directory on another drive.
    EXPECT_TRUE(run(to(bios_key::f2, "D:\\")).empty());
    EXPECT_EQ(d.read("A.TXT"), "alpha");
}

TEST_F(CopyRename, CopyToANewNameHereAndElsewhere) {
    EXPECT_TRUE(run(to(bios_key::f2, "COPY.TXT")).empty());
    EXPECT_EQ(c.read("COPY.TXT"), "alpha");
    EXPECT_EQ(c.read("A.TXT"), "alpha");
    EXPECT_TRUE(run(to(bios_key::f2, "D:\\NEW.TXT")).empty());
    EXPECT_EQ(d.read("NEW.TXT"), "alpha");
    EXPECT_TRUE(no_temp_left());
}

// The box says why: the destination is there already.
TEST_F(CopyRename, NothingIsOverwritten) {
    auto seen = run(to(bios_key::f2, "B.TXT", 1));
    EXPECT_EQ(seen, std::vector<std::string>{"Уже есть: a.txt"});
    EXPECT_EQ(c.read("B.TXT"), "bravo");
    seen = run(to(bios_key::f3, "B.TXT", 1));
    EXPECT_EQ(seen, std::vector<std::string>{"Уже есть: a.txt"});
    EXPECT_EQ(c.read("B.TXT"), "bravo");
    seen = run(to(bios_key::f3, "D:\\OLD.TXT", 1));
    EXPECT_EQ(seen, std::vector<std::string>{"Уже есть: a.txt"});
    EXPECT_EQ(d.read("OLD.TXT"), "old");
    EXPECT_EQ(c.read("A.TXT"), "alpha");
    // The entry itself.
    seen = run(to(bios_key::f2, "A.TXT", 1));
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(c.read("A.TXT"), "alpha");
}

// A destination that cannot be made has its own box; any other failure the
// action's refusal. Nothing is made either way.
TEST_F(CopyRename, TheBoxSaysWhetherTheDestinationCouldBeMade) {
    struct { std::uint16_t key; const char* dest; const char* box; } cases[] = {
        {bios_key::f2, "NOWHERE\\X.TXT", "Ошибка при копировании файла a.txt"},
        {bios_key::f2, "D:\\NOWHERE\\", "Ошибка при копировании файла a.txt"},
        {bios_key::f2, "D:\\A\"B.TXT", "Ошибка при копировании файла a.txt"},
        {bios_key::f3, "D:\\NOWHERE\\X.TXT", "Ошибка при копировании файла a.txt"},
        {bios_key::f2, "D:\\OLD.TXT", "Уже есть: a.txt"},
        {bios_key::f3, "D:\\OLD.TXT", "Уже есть: a.txt"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.dest);
        EXPECT_EQ(run(to(k.key, k.dest, 1)), std::vector<std::string>{k.box});
    }
    EXPECT_EQ(d.names(), std::vector<std::string>{"OLD.TXT"});
    EXPECT_EQ(c.read("A.TXT"), "alpha");
    // A directory this user may not write in (root may write anywhere). The
    // unprivileged user runs its own copy of the interpreter: the build
    // directory may lie where that user cannot go.
    std::string why, comspec = reachable_copy(std::string(std::getenv("COMSPEC")), why);
    ASSERT_FALSE(comspec.empty()) << why;
    ::setenv("COMSPEC", comspec.c_str(), 1);
    ::chmod(d.path().c_str(), 0555);
    open_to_all(c.path());
    int box = as_nobody([&] {
        mount_drives({&c, &d}, c.path());
        auto seen = run(to(bios_key::f2, "D:\\", 1));
        return seen == std::vector<std::string>{"Ошибка при копировании файла a.txt"} ? 1 : 0;
    });
    ::chmod(d.path().c_str(), 0755);
    EXPECT_EQ(box, 1);
    EXPECT_EQ(d.names(), std::vector<std::string>{"OLD.TXT"});
}

TEST_F(CopyRename, SeveralEntriesToOneNameTreatTheFirstOnly) {
    auto seen = run(keys({{bios_key::insert, bios_key::insert}, to(bios_key::f2, "ONE.TXT", 1)}));
    EXPECT_EQ(c.read("ONE.TXT"), "alpha");
    EXPECT_EQ(seen, std::vector<std::string>{"Уже есть: b.txt"});
    EXPECT_EQ(num_ins, 0);
}

TEST_F(CopyRename, EmptyDestinationIsRefusedSayingSo) {
    for (std::uint16_t key : {bios_key::f2, bios_key::f3}) {
        auto seen = run(keys({{key, bios_key::enter, bios_key::f1}}));
        EXPECT_EQ(seen, std::vector<std::string>{"Не указано куда: a.txt"});
    }
    EXPECT_EQ(c.read("A.TXT"), "alpha");
}

TEST_F(CopyRename, AFileOfTheEntrysNameAtTheDestinationIsKept) {
    // D:\ already holds a file of the entry's name; the copy goes to a new name.
    d.file("A.TXT", "other");
    EXPECT_TRUE(run(to(bios_key::f2, "D:\\NEW.TXT")).empty());
    EXPECT_EQ(d.read("NEW.TXT"), "alpha");
    EXPECT_EQ(d.read("A.TXT"), "other");
    EXPECT_TRUE(no_temp_left());
}

TEST_F(CopyRename, RenameOnOneDriveUsesTheRenameServiceAlone) {
    ino_t before = inode(c / "A.TXT");
    EXPECT_TRUE(run(to(bios_key::f3, "DEST\\MOVED.TXT")).empty());
    EXPECT_FALSE(c.exists("A.TXT"));
    EXPECT_EQ(c.read("DEST/MOVED.TXT"), "alpha");
    EXPECT_EQ(inode(c / "DEST/MOVED.TXT"), before);
    EXPECT_TRUE(no_temp_left());
    // Into a directory under its own name.
    EXPECT_TRUE(run(to(bios_key::f3, "DEST")).empty());  // the cursor entry is now B.TXT
    EXPECT_EQ(c.read("DEST/B.TXT"), "bravo");  // the host name, not the shown one
}

TEST_F(CopyRename, RenameBetweenDrivesCopiesThenDeletesTheSource) {
    EXPECT_TRUE(run(to(bios_key::f3, "D:\\")).empty());
    EXPECT_EQ(d.read("A.TXT"), "alpha");
    EXPECT_FALSE(c.exists("A.TXT"));
    EXPECT_TRUE(no_temp_left());
}

TEST_F(CopyRename, CancelledDialogChangesNothingAndEmptiesTheMarks) {
    run(keys({{bios_key::insert, bios_key::f2}, key_text("DEST"), {bios_key::esc}}));
    EXPECT_FALSE(c.exists("DEST/a.txt"));
    EXPECT_EQ(num_ins, 0);
}

TEST_F(CopyRename, PromptNamesTheEntryOrTheCount) {
    std::string one, three;
    run_with_keys([] { bp::main(); }, {bios_key::f2, bios_key::esc},
                  [&](std::size_t i) { if (i == 1) one = trim(screen_text(14, 8, 72)); });
    EXPECT_EQ(one, "Copy a.txt to");
    run_with_keys([] { bp::main(); }, {bios_key::insert, bios_key::insert, bios_key::insert, bios_key::f3, bios_key::esc},
                  [&](std::size_t i) { if (i == 4) three = trim(screen_text(14, 8, 72)); });
    EXPECT_EQ(three, "Rename 3 files to");
    std::string single;
    run_with_keys([] { bp::main(); }, {bios_key::insert, bios_key::f3, bios_key::esc},
                  [&](std::size_t i) { if (i == 2) single = trim(screen_text(14, 8, 72)); });
    EXPECT_EQ(single, "Rename 1 file to");
}

// A copy that fails part way leaves the source, any earlier file at the
// destination, and no partial file. (Both drives are on one file system
// here, so the move is a rename that needs no room.)
TEST_F(CopyRename, FailedCopyLeavesNoPartialFile) {
    c.file("BIG.DAT", std::string(200000, 'z'));
    struct rlimit old{}, small{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    small = old;
    small.rlim_cur = 50000;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // BIG.DAT is the cursor entry (entries sort A, B, BIG, DEST, SUB).
    auto copy_seen = run(keys({{bios_key::down, bios_key::down}, to(bios_key::f2, "D:\\BIG.DAT", 1)}));
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(copy_seen, std::vector<std::string>{"Нельзя копировать файл big.dat"});
    EXPECT_EQ(c.read("BIG.DAT"), std::string(200000, 'z'));
    EXPECT_EQ(d.names(), std::vector<std::string>{"OLD.TXT"});
    EXPECT_EQ(d.read("OLD.TXT"), "old");
    EXPECT_TRUE(no_temp_left());
}

}  // namespace
}  // namespace bp::test

// Hidden entries on request (Alt-.): left out of the listing until asked
// for, then listed and acted on like any entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/attributes.h"
#include "pc/dos.h"
#include "shell/state.h"
#include "shell_run.h"
#include "temp_drive.h"

namespace bp::test {
namespace {

class HiddenEntries : public ::testing::Test {
protected:
    void SetUp() override {
        root.file("TOP/.bashrc", "alias ll='ls -l'\n");
        root.dir("TOP/.config");
        root.file("TOP/.config/app.ini", "x=1\n");
        root.file("TOP/B.TXT", "b");
        root.file("TOP/C.TXT", "c");
        root.dir("TOP/SUB");
        mount_drives({&root}, root / "TOP");
    }
    static int index_of_host(const char* host) {
        for (int i = 0; i < numfile; ++i) {
            char name[256];
            host_name(files[i].ff_name, name, sizeof name);
            if (std::string(name) == host) return i;
        }
        return -1;
    }
    std::vector<std::string> marked_hosts() const {
        std::vector<std::string> out;
        for (int k = 0; k < num_ins; ++k) {
            char name[256];
            host_name(files[ins_file[k]].ff_name, name, sizeof name);
            out.push_back(name);
        }
        return out;
    }
    // Keys that bring the cursor onto the entry of a host name, from the top.
    static std::vector<std::uint16_t> to(int index) { return std::vector<std::uint16_t>(static_cast<std::size_t>(index), bios_key::down); }
    temp_dir root;
};

TEST_F(HiddenEntries, AltPointShowsAndHidesWithCursorAndMarksKept) {
    // Hidden at start: .., B.TXT, C.TXT, SUB.
    run_shell({});
    EXPECT_EQ(numfile, 4);
    EXPECT_EQ(index_of_host(".bashrc"), -1);
    EXPECT_EQ(trim(screen_text(9, 43)), "");
    // Mark B.TXT, cursor on C.TXT, then show: both stay on their entries.
    run_shell({bios_key::down, bios_key::insert, bios_key::alt_point});
    EXPECT_EQ(numfile, 6);
    ASSERT_GE(index_of_host(".bashrc"), 0);
    ASSERT_GE(index_of_host(".config"), 0);
    EXPECT_EQ(marked_hosts(), std::vector<std::string>{"B.TXT"});
    EXPECT_EQ(curfile, index_of_host("C.TXT"));
    EXPECT_EQ(trim(screen_text(9, 43)), "Hidden entries shown");
    EXPECT_EQ(trim(screen_text(8, 43)), "This path have 5 file(s).");
    // And back: the same entries, the note gone.
    run_shell({bios_key::down, bios_key::insert, bios_key::alt_point, bios_key::alt_point});
    EXPECT_EQ(numfile, 4);
    EXPECT_EQ(marked_hosts(), std::vector<std::string>{"B.TXT"});
    EXPECT_EQ(curfile, 2);
    EXPECT_EQ(trim(screen_text(9, 43)), "");
}

// Shown, a dot-file is copied, a dot-directory entered, and a new name may
// begin with a dot; hidden again, such a name is refused as before.
TEST_F(HiddenEntries, ShownTheyAreActedOnLikeAnyEntry) {
    run_shell({bios_key::alt_point});
    int bashrc = index_of_host(".bashrc");
    ASSERT_GE(bashrc, 0);
    run_shell(keys({{bios_key::alt_point}, to(bashrc), {bios_key::f2}, key_text("SUB"), {bios_key::enter}}));
    EXPECT_EQ(root.read("TOP/SUB/.bashrc"), "alias ll='ls -l'\n");
    EXPECT_EQ(root.read("TOP/.bashrc"), "alias ll='ls -l'\n");
    int config = index_of_host(".config");
    run_shell(keys({{bios_key::alt_point}, to(config), {bios_key::enter}}));
    EXPECT_EQ(std::string(full_path).substr(0, 7), "C:\\TOP\\");
    EXPECT_EQ(numfile, 2);  // .. and APP.INI
    mount_drives({&root}, root / "TOP");  // the drive's directory is the machine's: back to TOP
    // F4 with a dot name: made while shown, refused while hidden.
    run_shell(keys({{bios_key::alt_point, bios_key::f4}, key_text(".newdir"), {bios_key::enter}}));
    EXPECT_TRUE(root.exists("TOP/.newdir"));
    // F2 and F3 to a dot name likewise.
    run_shell(keys({{bios_key::alt_point}, to(index_of_host("B.TXT")), {bios_key::f2}, key_text(".b.copy"), {bios_key::enter}}));
    EXPECT_EQ(root.read("TOP/.b.copy"), "b");
    run_shell(keys({{bios_key::alt_point}, to(index_of_host("C.TXT")), {bios_key::f3}, key_text(".c.moved"), {bios_key::enter}}));
    EXPECT_EQ(root.read("TOP/.c.moved"), "c");
    EXPECT_FALSE(root.exists("TOP/C.TXT"));
    error_boxes boxes;
    run_with_keys([] { bp::main(); }, keys({{bios_key::f4}, key_text(".other"), {bios_key::enter, bios_key::f1}}),
                  boxes.watch());
    EXPECT_FALSE(root.exists("TOP/.other"));
    EXPECT_EQ(boxes.seen.size(), 1u);
    // Never the names "." and "..", nor a dot before nothing DOS takes.
    run_shell(keys({{bios_key::alt_point, bios_key::f4}, key_text(".."), {bios_key::enter, bios_key::f1}}));
    run_shell(keys({{bios_key::alt_point, bios_key::f4}, key_text(". x"), {bios_key::enter, bios_key::f1}}));
    EXPECT_FALSE(root.exists("TOP/. x"));
}

// A walk copies what a directory holds, hidden entries too, whether the
// panel shows them or not.
TEST_F(HiddenEntries, TreeCopiesTakeHiddenEntriesInEitherState) {
    root.dir("TOP/SUB/.git");
    root.file("TOP/SUB/.git/HEAD", "ref");
    root.file("TOP/SUB/.keep", "");
    for (std::uint16_t first : {bios_key::home, bios_key::alt_point}) {
        std::string dest = first == bios_key::home ? "E1" : "E2";
        run_shell(keys({{first, bios_key::end}, {bios_key::f2}, key_text(dest), {bios_key::enter}}));
        EXPECT_EQ(root.read("TOP/" + dest + "/.git/HEAD"), "ref") << dest;
        EXPECT_TRUE(root.exists("TOP/" + dest + "/.keep")) << dest;
    }
}

}  // namespace
}  // namespace bp::test

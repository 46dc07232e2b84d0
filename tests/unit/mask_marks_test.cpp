// Marking by mask (keypad + and -) and turning the marks of the files over
// (keypad *).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/attributes.h"
#include "pc/dos.h"
#include "shell/mask_marks.h"
#include "shell/state.h"
#include "shell_run.h"
#include "temp_drive.h"

namespace bp::test {
namespace {

TEST(MaskMatches, DosWildcardsOverNames) {
    struct row {
        const char* masks;
        const char* name;
        bool directory, matches;
    };
    const row rows[] = {
        {"*.c", "FOO.C", false, true},
        {"*.c", "foo.c", false, true},  // any case: the panel lowers file names
        {"*.C", "FOO.CPP", false, false},
        {"*.c", "FOOC", false, false},
        {"a?.txt", "AB.TXT", false, true},
        {"a?.txt", "A.TXT", false, false},
        {"a?.txt", "ABC.TXT", false, false},
        {"*.c;*.h", "X.H", false, true},
        {"*.c;*.h", "X.O", false, false},
        {" *.o , *.h ", "X.H", false, true},  // blanks around a mask
        {";;,", "X.H", false, false},        // no mask at all
        {"*.*", "MAKEFILE", false, true},    // DOS: "*.*" is every name
        {"readme.*", "README", false, true},
        {"*.", "MAKEFILE", false, true},  // only names without extension
        {"*.", "A.B", false, false},
        {"*a*b", "XAYAB", false, true},  // a star that must give back
        {"*.gz", "a.tar.gz", false, true},
        {"f??.dat", "F12.DAT", false, true},
        {"*", "MAKEFILE", false, true},
        {"*c", "ABC", false, true},
        {"*.c", "C", false, false},
        // A directory only where the mask names it.
        {"*.*", "SUB", true, false},
        {"*.c", "SRC.C", true, false},
        {"sub", "SUB", true, true},
        {"s*\\", "SUB", true, true},
        {"s*/", "SUB", true, true},
        {"s*\\", "SUB.TXT", false, false},
        {"*.c;sub", "SUB", true, true},
    };
    for (const row& r : rows)
        EXPECT_EQ(mask_matches(r.masks, r.name, r.directory), r.matches)
            << "'" << r.masks << "' on " << r.name << (r.directory ? " (directory)" : "");
}

class MaskMarks : public ::testing::Test {
protected:
    // Entries in listing order: .., A1.TXT, AB.TXT, ABC.TXT, SRC.C (a
    // directory), SUB, X.C, Y.C, Z.H.
    void SetUp() override {
        for (const char* name : {"A1.TXT", "AB.TXT", "ABC.TXT", "X.C", "Y.C", "Z.H"}) root.file(std::string("TOP/") + name);
        root.dir("TOP/SRC.C");
        root.dir("TOP/SUB");
        mount_drives({&root}, root / "TOP");
    }
    std::vector<std::string> marked() const {
        std::vector<std::string> out;
        for (int k = 0; k < num_ins; ++k) out.push_back(files[ins_file[k]].ff_name);
        return out;
    }
    static std::vector<std::uint16_t> mask(std::uint16_t key, const std::string& text) {
        // The dialog proposes "*.*": three Backspaces take it away.
        return keys({{key, bios_key::backspace, bios_key::backspace, bios_key::backspace}, key_text(text), {bios_key::enter}});
    }
    using names = std::vector<std::string>;
    temp_dir root;
};

TEST_F(MaskMarks, PlusMarksTheFilesAMaskMatches) {
    struct row {
        const char* masks;
        names marked;
    };
    const row rows[] = {
        {"*.c", {"x.c", "y.c"}},  // not the directory SRC.C
        {"a?.txt", {"a1.txt", "ab.txt"}},
        {"*.c;*.h", {"x.c", "y.c", "z.h"}},
        {"sub", {"SUB"}},
        {"nothing.*", {}},
    };
    for (const row& r : rows) {
        run_shell(mask(bios_key::keypad_plus, r.masks));
        EXPECT_EQ(marked(), r.marked) << r.masks;
        EXPECT_EQ(curfile, 0) << "the cursor stays";
    }
    // Each mark drawn as Insert draws it, the cursor bar where it was.
    run_shell(mask(bios_key::keypad_plus, "*.c"));
    EXPECT_EQ(name_attr(6), attr::marked);
    EXPECT_EQ(name_attr(7), attr::marked);
    EXPECT_EQ(name_attr(5), attr::panel);
    EXPECT_EQ(name_attr(0), attr::cursor_bar);
}

TEST_F(MaskMarks, DefaultMaskMinusAndStar) {
    // "*.*" as proposed marks every file; minus takes some back.
    run_shell(keys({{bios_key::keypad_plus, bios_key::enter}, mask(bios_key::keypad_minus, "*.txt")}));
    EXPECT_EQ(marked(), (names{"x.c", "y.c", "z.h"}));
    // Star turns over the marks of files and leaves those of directories.
    run_shell(keys({std::vector<std::uint16_t>(5, bios_key::down), {bios_key::insert}, mask(bios_key::keypad_plus, "x.c"),
                    {bios_key::up, bios_key::keypad_star}}));
    EXPECT_EQ(marked(), (names{"a1.txt", "ab.txt", "abc.txt", "SUB", "y.c", "z.h"}));
    EXPECT_EQ(name_attr(6), attr::panel);
    EXPECT_EQ(name_attr(7), attr::marked);
}

TEST_F(MaskMarks, EscLeavesTheMarksAndTextOnTheLineTypesTheKeys) {
    run_shell(keys({{bios_key::insert, bios_key::keypad_plus}, key_text("x"), {bios_key::esc}}));
    EXPECT_EQ(marked(), names{".."});
    // Typed after text, the three keys are characters of the command.
    run_shell(keys({key_text("a"), {bios_key::keypad_plus, bios_key::keypad_minus, bios_key::keypad_star}}));
    EXPECT_TRUE(marked().empty());
    EXPECT_EQ(trim(screen_text(24)), "C:\\TOP>a+-*");
}

// The dialog is the line-edit dialog with its own title, "*.*" proposed.
TEST_F(MaskMarks, TheDialogAsksWithTheDefault) {
    std::string title, field, button;
    run_with_keys([] { bp::main(); }, {bios_key::keypad_plus, bios_key::esc}, [&](std::size_t i) {
        if (i != 1) return;
        title = screen_text(13, 4, 78);
        field = screen_text(15, 8, 20);
        button = screen_text(17, 10, 40);
    });
    EXPECT_NE(title.find(" Mark files "), std::string::npos) << title;
    EXPECT_EQ(trim(field), "*.*");
    EXPECT_NE(button.find("[  Mark files  ]"), std::string::npos) << button;
}

// The 50 marks: a mask that matches more marks the first in listing order
// and says how many it left; marks already made stay, wherever they are.
TEST(MaskMarksLimit, SixtyFilesLeaveTenUnmarked) {
    temp_dir root;
    numbered_files(root, 60);
    mount_drives({&root}, root.path());
    error_boxes boxes;
    run_with_keys([] { bp::main(); },
                  keys({{bios_key::end, bios_key::insert, bios_key::home, bios_key::keypad_plus, bios_key::enter},
                        {bios_key::f1}}),
                  boxes.watch());
    ASSERT_EQ(num_ins, 50);
    EXPECT_EQ(ins_file[0], 0);
    EXPECT_EQ(ins_file[48], 48);
    EXPECT_EQ(ins_file[49], 59) << "the mark made before stays";
    EXPECT_EQ(boxes.seen, std::vector<std::string>{"Отмечено 50, не отмечено: 10"});
    // Turned over, the unmarked ten are marked and the fifty unmarked.
    run_shell(keys({{bios_key::keypad_plus, bios_key::enter, bios_key::f1, bios_key::keypad_star}}));
    ASSERT_EQ(num_ins, 10);
    EXPECT_EQ(ins_file[0], 50);
    EXPECT_EQ(ins_file[9], 59);
}

// On the host a long name shows as an alias: the mask reads its host name
// too, so that "*.json" finds PACKAG~1.JSO.
TEST(MaskMarksHost, HostNamesBehindAliases) {
    temp_dir root;
    root.file("package.json");
    root.file("notes.js");
    root.file("tsconfig.json");
    mount_drives({&root}, root.path());
    run_shell(keys({{bios_key::keypad_plus}, {bios_key::backspace, bios_key::backspace, bios_key::backspace},
                    key_text("*.json"), {bios_key::enter}}));
    ASSERT_EQ(num_ins, 2);
    EXPECT_NE(std::string(files[ins_file[0]].ff_name).find('~'), std::string::npos);
    EXPECT_NE(std::string(files[ins_file[1]].ff_name).find('~'), std::string::npos);
}

// The keypad's keys as a terminal in keypad-transmit mode sends them: told
// from the typed + - *.
TEST(MaskMarksTerminal, ApplicationKeypadKeys) {
    temp_dir root;
    for (const char* name : {"A.C", "B.C", "C.H"}) root.file(name);
    mount_drives({&root}, root.path());
    run_with_reads([] { bp::main(); }, {"\x1bOk", "\x7f\x7f\x7f", "*.c", "\r", "\x1bOj"});
    ASSERT_EQ(num_ins, 1);
    EXPECT_STREQ(files[ins_file[0]].ff_name, "c.h");
    run_with_reads([] { bp::main(); }, {"+", "*"});
    EXPECT_EQ(num_ins, 0);
    EXPECT_EQ(trim(screen_text(24)), "C:\\>+*");
}

}  // namespace
}  // namespace bp::test

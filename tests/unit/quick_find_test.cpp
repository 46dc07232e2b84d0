#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "pc/attributes.h"
#include "pc/console.h"
#include "pc/cp866.h"
#include "pc/dos.h"
#include "shell/state.h"
#include "shell_run.h"
#include "temp_drive.h"

namespace bp::test {
namespace {

// Alt with a letter, as the BIOS gives it: the scan code alone.
std::uint16_t alt(char c) { return static_cast<std::uint16_t>(key_char(c) & 0xFF00); }

// 2 000 numbered files among a few others; in listing order (files as the
// panel holds them, in lower case): alpha.txt, mylong~1.txt ("my long
// file.txt"), n0000.dat .. n1999.dat, SUB, zcat, zlib.h, zlib2.h, ОТЧЁТ.txt.
class QuickFind : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root = new temp_dir;
        for (int i = 0; i < 2000; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "N%04d.DAT", i);
            root->file(name);
        }
        for (const char* name : {"alpha.txt", "my long file.txt", "zcat", "zlib.h", "zlib2.h", "отчёт.txt"}) root->file(name);
        root->dir("SUB");
    }
    static void TearDownTestSuite() { delete root; }
    void SetUp() override { mount_drives({root}, root->path()); }

    // Runs the keys; the beeps they caused.
    static unsigned run_counting_beeps(const std::vector<std::uint16_t>& keys) {
        unsigned before = 0;
        run_with_keys([] { bp::main(); }, keys, [&](std::size_t i) { if (i == 0) before = console_beeps(); });
        return console_beeps() - before;
    }
    static std::string cursor_name() { return files[curfile].ff_name; }
    static temp_dir* root;
};

temp_dir* QuickFind::root = nullptr;

TEST_F(QuickFind, EachKeyOfASearch) {
    using namespace bios_key;
    const std::uint16_t l = key_char('l'), i = key_char('i'), b = key_char('b'), two = key_char('2');
    struct find_case {
        const char* what;
        std::vector<std::uint16_t> keys;
        const char* cursor;
        const char* row;  // row 24 begins so
        unsigned beeps = 0;
    };
    const find_case cases[] = {
        {"Alt-z: the first name after the cursor that begins with z", {alt('z')}, "zcat", "Find: z "},
        {"a longer text keeps the entry found while it still begins so", {alt('z'), l, i, b}, "zlib.h", "Find: zlib "},
        {"and moves on when it no longer does", {alt('z'), l, i, b, two}, "zlib2.h", "Find: zlib2 "},
        {"Alt with the next letters types them on", {alt('z'), alt('l')}, "zlib.h", "Find: zl "},
        {"Ctrl-S again: the next match", {alt('z'), l, ctrl_s}, "zlib2.h", "Find: zl "},
        {"Ctrl-S past the last match: the first again", {alt('z'), l, ctrl_s, ctrl_s}, "zlib.h", "Find: zl "},
        {"a letter nothing begins with beeps and is not kept", {alt('z'), key_char('q')}, "zcat", "Find: z ", 1},
        {"Backspace takes one letter back, and the entry it found", {alt('z'), l, i, b, two, backspace}, "zlib.h",
         "Find: zlib "},
        {"Backspace to nothing: the entry the search began on", {down, alt('z'), l, backspace, backspace}, "mylong~1.txt",
         "Find: "},
        {"after the cursor, then from the top", {end, alt('a')}, "alpha.txt", "Find: a "},
        {"Ctrl-S and a digit, far down the listing", keys({{ctrl_s}, key_text("n1999")}), "n1999.dat", "Find: n1999 "},
        {"an alias by its host name", keys({{alt('m')}, key_text("y long")}), "mylong~1.txt", "Find: my long "},
        {"and by more of it than the search keeps at hand", keys({{alt('m')}, key_text("y long fx")}), "mylong~1.txt",
         "Find: my long f ", 1},
        {"Cyrillic in the other case", {ctrl_s, 0x00AE /* о */}, "ОТЧЁТ.txt"_866, "Find: о "},
        {"Esc ends it: the cursor stays, the command text is back", keys({key_text("ab"), {alt('z'), esc}}), "zcat",
         "C:\\>ab "},
        {"the next letter after Esc is typed on the command line", keys({{alt('z'), esc}, key_text("x")}), "zcat",
         "C:\\>x "},
        {"any other key ends it and acts as usual", {alt('z'), down}, "zlib.h", "C:\\> "},
    };
    for (const find_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run_counting_beeps(c.keys), c.beeps);
        EXPECT_EQ(cursor_name(), c.cursor);
        EXPECT_EQ(screen_text(24).rfind(c.row, 0), 0u) << screen_text(24);
        // The panel scrolled to the entry, and the bar is on it.
        ASSERT_GE(curfile, first_file);
        ASSERT_LE(curfile, last_file);
        EXPECT_EQ(name_attr(curfile - first_file), attr::cursor_bar);
    }
}

TEST_F(QuickFind, TheFieldStandsOnTheCommandRow) {
    run_shell(keys({key_text("dir"), {alt('z')}, key_text("li")}));
    EXPECT_EQ(screen_text(24, 1, 12), "Find: zli   ");
    EXPECT_TRUE(attrs_are(24, 1, 9, attr::dialog));
    EXPECT_TRUE(attrs_are(24, 10, 80, attr::command_row));
    EXPECT_EQ(wherex(), 10);
    EXPECT_EQ(wherey(), 24);
}

// Enter acts as Enter on the entry found: into a directory, there from its first entry.
TEST_F(QuickFind, EnterActsOnTheEntryFound) {
    run_shell({alt('s'), bios_key::enter});
    EXPECT_STREQ(full_path, "C:\\SUB");
    EXPECT_EQ(curfile, 0);
    EXPECT_EQ(screen_text(24, 1, 8), "C:\\SUB> ");
}

}  // namespace
}  // namespace bp::test

namespace bp::test {
namespace {

// What the search knows of the host names goes with the listing: renamed,
// an alias is found by its new host name and no longer by its old one.
TEST(QuickFindAfterARename, TheNewHostNameIsFound) {
    temp_dir d;
    d.file("my long file.txt");
    d.file("other long name.txt");
    mount_drives({&d}, d.path());
    unsigned before = 0;
    const std::uint16_t alt_m = alt('m'), alt_z = alt('z');
    run_with_keys([] { bp::main(); },
                  keys({{alt_m}, key_text("y l"), {bios_key::f3}, key_text("zz long name.txt"), {bios_key::enter},
                        {alt_m, alt_z}, key_text("z l")}),
                  [&](std::size_t i) { if (i == 22) before = console_beeps(); });
    EXPECT_TRUE(d.exists("zz long name.txt"));
    EXPECT_EQ(console_beeps(), before + 1);  // Alt-M: no name begins with m now
    EXPECT_EQ(trim_end(screen_text(24)), "Find: zz l");
    char host[64];
    host_name(files[curfile].ff_name, host, sizeof host);
    EXPECT_STREQ(host, "zz long name.txt");
}

}  // namespace
}  // namespace bp::test

namespace bp::test {
namespace {

// Hidden entries shown (Alt-.) are found like any other, by their host names.
TEST(QuickFindHidden, ADotNameShownIsFoundByItsHostName) {
    temp_dir d;
    d.file(".profile");
    d.file(".config.local");
    d.file("plain.txt");
    mount_drives({&d}, d.path());
    run_shell(keys({{bios_key::alt_point, bios_key::ctrl_s}, key_text(".con")}));
    char host[64];
    host_name(files[curfile].ff_name, host, sizeof host);
    EXPECT_STREQ(host, ".config.local");
    EXPECT_EQ(trim_end(screen_text(24)), "Find: .con");
}

}  // namespace
}  // namespace bp::test

/*
 * Runs the shell on temporary directories mounted as drive C and checks what it draws. A test
 * builds a directory, mounts it, runs the shell with scripted keys and, once the run has ended,
 * reads screen cells, attributes and shell globals such as files, curfile and last_file. The mount
 * must come first, because the run starts in the mounted current directory. Rows and columns count
 * from 1: the panel fills columns 1 to 40, with entries from row 3, and the prompt is on row 24.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstring>
#include <filesystem>

#include "host/dos/dos_machine_bound.h"
#include "panel/panel.h"
#include "pc/attributes.h"
#include "pc/console.h"
#include "pc/cp866.h"
#include "shell/state.h"
#include "shell_run.h"
#include "temp_drive.h"

namespace bp::test {
namespace {

const std::string blank_full_row = "║            │         │        │      ║";

class Panel : public ::testing::Test {
protected:
    // The files are made in another order than they are listed: the panel sorts by name without
    // regard to case, so DOS, new.txt and readme.txt get indexes 0, 1 and 2.
    void SetUp() override {
        root.dir("DOS/UTIL");
        root.file("DOS/UTIL/a.com", "x");
        root.file("README.TXT", std::string(512, 'r'), local_time(1991, 3, 5, 14, 7));
        root.file("new.txt", "abc", local_time(2026, 11, 9, 8, 5));
    }
    temp_dir root;
};

TEST_F(Panel, FullViewFrameAndEntryRows) {
    mount_drives({&root}, root.path());
    run_shell({});
    EXPECT_EQ(screen_text(1, 1, 17), "╔════════════╤═══");
    EXPECT_EQ(screen_text(1, 23, 40), "═╤════════╤══════╗");
    EXPECT_EQ(screen_text(2, 1, 40), "║    Name    │  Size   │  Date  │ Time ║");
    EXPECT_EQ(screen_text(3, 1, 1), "║");
    EXPECT_EQ(screen_text(3, 2, 24), "DOS         │ SUB-DIR │");
    EXPECT_EQ(screen_text(4, 2, 39), "new.txt     │        3│ 9.11.26│  8.05");
    EXPECT_EQ(screen_text(5, 2, 39), "readme.txt  │      512│ 5.03.91│ 14.07");
    for (int row = 6; row <= 22; ++row) EXPECT_EQ(screen_text(row, 1, 40), blank_full_row) << row;
    EXPECT_EQ(screen_text(23, 1, 40), "╚════════════╧═════════╧════════╧══════╝");
    EXPECT_TRUE(attrs_are(5, 1, 40, 0x17));
    EXPECT_EQ(name_attr(0), attr::cursor_bar);  // the cursor bar covers the name cell only
    EXPECT_EQ(attr_at(14, 3), attr::panel);
    // The case given by the drawing stays in the entry array.
    EXPECT_STREQ(files[0].ff_name, "DOS");
    EXPECT_STREQ(files[2].ff_name, "readme.txt");
}

TEST_F(Panel, BriefViewColumnsAndBlankCells) {
    for (int k = 0; k < 40; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "F%d.DAT", 100 + k);
        root.file(name);
    }
    mount_drives({&root}, root.path());
    run_shell({bios_key::f9});
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(screen_text(2, 1, 40), "║    Name    │    Name    │    Name    ║");
    EXPECT_EQ(screen_text(23, 1, 40), "╚════════════╧════════════╧════════════╝");
    EXPECT_EQ(name_cell(0), "DOS         ");
    EXPECT_EQ(name_cell(1), "f100.dat    ");
    // A brief column holds 19 entries, on rows 3 to 21, so index 19 opens the second column and 38
    // the third. DOS takes index 0, which puts F100 at 1 and F118 at 19.
    EXPECT_EQ(name_cell(19), "f118.dat    ");  // column 15, row 3
    EXPECT_EQ(screen_text(3, 15, 26), "f118.dat    ");
    EXPECT_EQ(name_cell(38), "f137.dat    ");  // column 28, row 3
    EXPECT_EQ(name_cell(42), "readme.txt  ");
    EXPECT_EQ(name_cell(43), "            ");
    EXPECT_EQ(screen_text(22, 1, 40), "║            │            │            ║");
    EXPECT_EQ(last_file, 42);
}

TEST_F(Panel, SubdirectoryShowsUpDirAndCountsWithoutIt) {
    mount_drives({&root}, root / "DOS/UTIL");
    run_shell({});
    EXPECT_EQ(screen_text(3, 2, 24), "..          │ UP--DIR │");
    EXPECT_EQ(screen_text(4, 2, 13), "a.com       ");
    // numfile counts ".." as an entry, but the info pane leaves it out: 2 entries here, 1 file
    // shown.
    EXPECT_EQ(numfile, 2);
    EXPECT_EQ(screen_text(8, 43, 80), "This path have 1 file(s).             ");
}

// title_col is where the title's leading blank falls when it is centred in 40 columns: "C:\" with
// its two blanks is 5 wide, and (40 - 5) / 2 + 1 = 18. pos is the path's length plus 2, the column
// of the blank after ">", where typed text begins.
struct title_case {
    const char* start;  // host directory below the drive root
    const char* path;
    int title_col;
    int pos;
};

TEST_F(Panel, TitlePromptAndPos) {
    title_case cases[] = {{"", "C:\\", 18, 5}, {"DOS/UTIL", "C:\\DOS\\UTIL", 14, 13}};
    for (const auto& c : cases) {
        mount_drives({&root}, root / c.start);
        run_shell({});
        std::string path = c.path;
        EXPECT_EQ(screen_text(1, c.title_col, c.title_col + static_cast<int>(path.size()) + 1), " " + path + " ");
        EXPECT_EQ(pos, c.pos);
        EXPECT_EQ(screen_text(24, 1, c.pos), path + "> ");
        EXPECT_TRUE(attrs_are(24, 1, 80, 0x0F));
        EXPECT_EQ(wherex(), c.pos);
        EXPECT_EQ(wherey(), 24);
    }
}

TEST_F(Panel, InfoPaneLines) {
    mount_drives({&root}, root.path());
    run_shell({});
    EXPECT_EQ(screen_text(2, 43, 80), "Current disk : C                      ");
    EXPECT_EQ(screen_text(3, 43, 54), "Disk C have ");
    EXPECT_EQ(screen_text(4, 45, 55), "free space ");
    EXPECT_EQ(screen_text(6, 43, 56), "Current path :");
    EXPECT_EQ(screen_text(7, 45, 48), "C:\\ ");
    // The root has no "..": all three entries count.
    EXPECT_EQ(screen_text(8, 43, 67), "This path have 3 file(s).");
    EXPECT_EQ(screen_text(17, 43, 54), "Story path :");
    for (int row : {5, 9, 12, 16, 18, 19}) EXPECT_EQ(screen_text(row, 41, 80), std::string(40, ' ')) << row;
    // The drive's size is the one the host reports, in full.
    std::string size_line = screen_text(3, 43, 80);
    EXPECT_NE(size_line.find(" byte,"), std::string::npos);
    EXPECT_EQ(size_line.find("have 0 "), std::string::npos);
}

TEST_F(Panel, EmptyRootHasNoEntriesAndNoCursorBar) {
    temp_dir empty;
    mount_drives({&empty}, empty.path());
    // With no entry to act on, these keys must change nothing: Insert marks no file, and last_file
    // is -1, one below the first index.
    run_shell({bios_key::down, bios_key::end, bios_key::insert, bios_key::enter, bios_key::ctrl_enter, bios_key::f5});
    EXPECT_EQ(numfile, 0);
    EXPECT_EQ(last_file, -1);
    EXPECT_EQ(num_ins, 0);
    EXPECT_TRUE(attrs_are(3, 1, 40, 0x17));
    EXPECT_EQ(screen_text(3, 1, 40), blank_full_row);
    EXPECT_EQ(screen_text(8, 43, 67), "This path have 0 file(s).");
    EXPECT_EQ(screen_text(24, 1, 5), "C:\\> ");
}

TEST_F(Panel, LongPathsStayInTheirPlaces) {
    std::string deep = "LONGNAME.001/LONGNAME.002/LONGNAME.003/LONGNAME.004";
    root.dir(deep);
    mount_drives({&root}, root / deep);
    run_shell({});
    // Guards the premise: "C:\" plus 51 characters is 54, more than the 38 columns inside the top
    // border or the 36 of the pane's line, so both have to shorten it.
    ASSERT_GT(std::strlen(full_path), 50u);
    // The title fits over the top border; the corners stay.
    EXPECT_EQ(screen_text(1, 41, 42), "  ");
    EXPECT_EQ(screen_text(1, 1, 1) + screen_text(1, 40, 40), "╔╗");
    EXPECT_NE(screen_text(1, 2, 39).find("LONGNAME.004"), std::string::npos);
    // The pane shows the end of the path and nothing spills into row 8 or the panel.
    EXPECT_NE(screen_text(7, 45, 80).find("LONGNAME.004"), std::string::npos);
    EXPECT_EQ(screen_text(7, 45, 47), "C:\\");
    EXPECT_EQ(screen_text(8, 43, 57), "This path have ");
    EXPECT_EQ(screen_text(8, 1, 1), "║");
}

TEST_F(Panel, RemovedCurrentDirectoryShowsTheErrorOnceThenTheParent) {
    mount_drives({&root}, root / "DOS/UTIL");
    error_boxes b;
    // Another program removes the directory; F5 with "n" refreshes the listing.
    run_with_keys([] { bp::main(); }, {bios_key::f5, key_char('n'), bios_key::f1, bios_key::esc},
                  [&](std::size_t i) {
                      // The hook is called before the key with index i is handed over. At 0 the
                      // shell has already listed C:\DOS\UTIL, so the directory vanishes behind a
                      // listing on screen and F5 is what discovers it.
                      if (i == 0) std::filesystem::remove_all(root / "DOS/UTIL");
                      b.watch()(i);
                  });
    EXPECT_EQ(b.seen, std::vector<std::string>{"Дисковая ошибка"});
    EXPECT_STREQ(full_path, "C:\\DOS");
    EXPECT_EQ(screen_text(24, 1, 8), "C:\\DOS> ");
}

// The column has nine characters. Up to 999999999 the bytes are shown, then K, and M once K needs
// nine digits: 102400000000 would be 100000000K, ten characters, so it becomes 97656M. Quotients
// are rounded to the nearest: 976562.5 gives 976563, 97656.25 gives 97656.
TEST(PanelSize, ColumnTable) {
    struct { unsigned long long size; const char* shown; } cases[] = {
        {0, "        0"},           {512, "      512"},
        {999999999, "999999999"},   {1000000000, "  976563K"},
        {5368709120ull, " 5242880K"}, {102400000000ull, "   97656M"},
        {1000000000000ull, "  953674M"},
    };
    for (auto c : cases) {
        char out[10];
        format_size(c.size, out);
        EXPECT_STREQ(out, c.shown) << c.size;
    }
}

TEST_F(Panel, FileOfFourGigabytesShowsItsTrueSize) {
    std::string big = root / "BIG.IMG";
    root.file("BIG.IMG");
    // truncate extends the empty file without writing data, so 5 GiB cost almost no disk space; a
    // file system that refuses skips the test. The size needs more than 32 bits.
    if (::truncate(big.c_str(), 5368709120ll) != 0) GTEST_SKIP() << "no sparse files here";
    mount_drives({&root}, root.path());
    run_shell({});
    EXPECT_EQ(screen_text(3, 2, 24), "big.img     │ 5242880K│");
}

// A big directory, made fast: empty files named n00000.dat on.
void make_entries(const std::string& dir, int n) {
    // Five digits with leading zeros keep name order equal to number order up to n99999. In a
    // listing that starts with "..", file i has index i + 1.
    for (int i = 0; i < n; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "/n%05d.dat", i);
        int fd = ::open((dir + name).c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
}

// Every entry of the host's directory is listed, and every key that walks
// the listing reaches its far end.
TEST(BigListing, AHundredThousandEntriesAreAllListedAndReached) {
    temp_dir root;
    root.dir("BIG");
    make_entries(root / "BIG", 100000);
    mount_drives({&root}, root / "BIG");
    error_boxes b;
    run_with_keys([] { bp::main(); }, {bios_key::end, bios_key::insert}, b.watch());
    EXPECT_TRUE(b.seen.empty());
    ASSERT_EQ(numfile, 100001);  // ".." and every file
    EXPECT_EQ(curfile, 100000);
    EXPECT_EQ(screen_text(8, 43, 80), "This path have 100000 file(s).        ");
    EXPECT_EQ(last_file, 100000);
    // The full view shows 19 entries, on rows 3 to 21, so with the last one at the bottom the
    // first is 18 before it.
    EXPECT_EQ(first_file, 100000 - 18);
    EXPECT_EQ(screen_text(21, 2, 13), "n99999.dat  ");
    ASSERT_EQ(num_ins, 1);
    EXPECT_EQ(ins_file[0], 100000);
    // The brief view and a way back up.
    run_with_keys([] { bp::main(); }, {bios_key::f9, bios_key::end, bios_key::left});
    // Left goes back one column of 19 entries, to index 99981, which is n99980.dat because ".."
    // shifts the files by one. The three columns make 57 cells, so the last entry stands in cell
    // 56.
    EXPECT_EQ(curfile, 100000 - 19);
    EXPECT_EQ(last_file, 100000);
    EXPECT_EQ(name_cell(56), "n99999.dat  ");
    EXPECT_EQ(name_cell(curfile - first_file), "n99980.dat  ");
}

// A machine with a bound lists its first entries and names how many it
// left out, once for the directory, not at every refresh of it.
TEST(BigListing, PastTheMachinesBoundANoticeNamesTheEntriesLeftOut) {
    temp_dir root;
    root.dir("BIG");
    make_entries(root / "BIG", 1600);
    mount_drives({&root}, root / "BIG");
    // The bound outlives a run of the shell, so the destructor sets 0 again however the test ends.
    struct bound {
        bound() { set_dir_entries_max(1500); }
        ~bound() { set_dir_entries_max(0); }
    } dos_like;
    error_boxes b;
    // The blank answers the notice shown after the first listing; Ctrl-R then reads the directory
    // again, and b.seen must still hold a single box.
    run_with_keys([] { bp::main(); }, {key_char(' '), bios_key::end, bios_key::ctrl_r}, b.watch());
    // ".." and 1499 files are kept; 101 files are not.
    EXPECT_EQ(b.seen, std::vector<std::string>{"Не показано записей: 101"});
    EXPECT_EQ(numfile, 1500);
    EXPECT_EQ(curfile, 1499);
    EXPECT_EQ(screen_text(8, 43, 80), "This path have 1499 file(s).          ");
}

}  // namespace
}  // namespace bp::test

// The info pane's row 10: the cursor entry's host name, so that an alias
// (LONGNA~1.TXT, ______~1.TXT) can be told apart, cut to the pane's 36
// columns, in the pane's colours, following the cursor.
#include <gtest/gtest.h>

#include "pc/attributes.h"
#include "shell/state.h"
#include "shell_run.h"
#include "temp_drive.h"

namespace bp::test {
namespace {

std::string row10() { return screen_text(10, 45, 80); }
std::string padded(const std::string& utf8, int cells) {
    int n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return utf8 + std::string(static_cast<std::size_t>(cells - n), ' ');
}

TEST(HostNameRow, ShowsTheCursorEntrysHostNameCutToFit) {
    struct {
        const char* what;
        std::string host;
        std::string shown;
    } cases[] = {
        {"short", "readme.txt", "readme.txt"},
        {"exactly 36", "abcdefghijklmnopqrstuvwxyz_0123.txt", "abcdefghijklmnopqrstuvwxyz_0123.txt"},
        // 21 characters of the start, "...", 12 of the end.
        {"long", "quarterly_report_for_the_board_2024_final_version.txt", "quarterly_report_for_..._version.txt"},
        {"CJK", "日本語のファイル.txt", "????????.txt"},
        {"Cyrillic", "отчёт.txt", "отчёт.txt"},
        {"a line break", "two\nlines.txt", "two?lines.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir d;
        d.file("SUB/" + c.host, "x");
        mount_drives({&d}, d / "SUB");
        run_shell({bios_key::down});
        EXPECT_EQ(row10(), padded(c.shown, 36));
        EXPECT_TRUE(attrs_are(10, 43, 80, attr::panel));
        // The panel's name stays the DOS one.
        EXPECT_EQ(screen_text(9, 43, 80), std::string(38, ' '));
        EXPECT_EQ(screen_text(11, 43, 80), std::string(38, ' '));
    }
}

TEST(HostNameRow, FollowsTheCursorAndLeavesNothingOfALongerName) {
    temp_dir d;
    d.file("SUB/a_rather_long_name_of_a_file.txt", "x");
    d.file("SUB/b.txt", "x");
    mount_drives({&d}, d / "SUB");
    run_shell({bios_key::down});
    EXPECT_EQ(row10(), padded("a_rather_long_name_of_a_file.txt", 36));
    run_shell({bios_key::down, bios_key::down});
    EXPECT_EQ(row10(), padded("b.txt", 36));
    run_shell({bios_key::down, bios_key::down, bios_key::home});
    EXPECT_EQ(row10(), padded("..", 36));
    // A directory with no entry at all shows a blank row.
    temp_dir empty;
    mount_drives({&empty}, empty.path());
    run_shell({});
    EXPECT_EQ(numfile, 0);
    EXPECT_EQ(row10(), std::string(36, ' '));
}

}  // namespace
}  // namespace bp::test

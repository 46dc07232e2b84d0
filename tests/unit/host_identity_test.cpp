// Every action of the shell lands on the host entry the panel showed: marks
// over aliases, names that survive a copy or a move, entries that changed
// under the shell, special files and directories that cannot be read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "other_user.h"
#include "shell/main_loop.h"
#include "shell/state.h"
#include "shell_run.h"
#include "temp_drive.h"

namespace bp::test {
namespace {

using names = std::vector<std::string>;

std::time_t mtime_of(const std::string& path) {
    struct stat st{};
    ::stat(path.c_str(), &st);
    return st.st_mtime;
}

// Drives C: and D: on temporary directories; the shell starts in C:\.
class HostIdentity : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(use_own_interpreter()) << "run through ctest"; }

    // Runs the shell from C:\; every error box met is recorded; act runs
    // just before key number at is read.
    names run(const std::vector<std::uint16_t>& k, std::function<void()> act = {}, std::size_t at = 0) {
        mount_drives({&c, &d}, c.path());
        error_boxes b;
        auto watch = b.watch();
        run_with_keys([] { bp::main(); }, k, [&](std::size_t i) {
            if (i == at && act) act();
            watch(i);
        });
        return b.seen;
    }

    static std::vector<std::uint16_t> to(std::uint16_t fkey, const std::string& dest, int boxes = 0) {
        auto k = keys({{fkey}, key_text(dest), {bios_key::enter}});
        for (int i = 0; i < boxes; ++i) k.push_back(bios_key::f1);
        return k;
    }

    temp_dir c, d;
};

// Three names that share their first six characters: shown as aliases.
TEST_F(HostIdentity, MarkedEntriesOverAliasesAreTheOnesActedOn) {
    struct action {
        const char* what;
        std::vector<std::uint16_t> keys;
        names root_after, sub_after;
    };
    const action actions[] = {
        {"delete", {bios_key::f5, key_char('y')}, {"SUB", "report_2024_c.txt"}, {}},
        {"move", to(bios_key::f3, "SUB"), {"SUB", "report_2024_c.txt"}, {"report_2024_a.txt", "report_2024_b.txt"}},
        {"copy", to(bios_key::f2, "SUB"),
         {"SUB", "report_2024_a.txt", "report_2024_b.txt", "report_2024_c.txt"},
         {"report_2024_a.txt", "report_2024_b.txt"}},
    };
    for (const auto& a : actions) {
        SCOPED_TRACE(a.what);
        for (const auto& n : c.names()) std::filesystem::remove_all(c / n);
        for (const char* n : {"report_2024_a.txt", "report_2024_b.txt", "report_2024_c.txt"}) c.file(n, n);
        c.dir("SUB");
        // Entries: REPORT~1.TXT REPORT~2.TXT REPORT~3.TXT SUB; a and b marked.
        EXPECT_TRUE(run(keys({{bios_key::insert, bios_key::insert}, a.keys})).empty());
        EXPECT_EQ(c.names(), a.root_after);
        EXPECT_EQ(c.names("SUB"), a.sub_after);
        for (const auto& n : c.names("SUB")) EXPECT_EQ(c.read("SUB/" + n), n);
    }
}

// The interpreter, a process of its own, knows the aliases the shell gave:
// after the first of three is deleted, the second's alias still means it.
TEST_F(HostIdentity, AliasesStayPutAndReachTheInterpreter) {
    for (const char* n : {"report_2024_a.txt", "report_2024_b.txt", "report_2024_c.txt"}) c.file(n, n);
    c.dir("SUB");
    EXPECT_TRUE(run(keys({{bios_key::f5, key_char('y')}, key_text("copy report~2.txt SUB"), {bios_key::enter}})).empty());
    EXPECT_EQ(c.names("SUB"), names{"report_2024_b.txt"});
    EXPECT_EQ(c.names(), (names{"SUB", "report_2024_b.txt", "report_2024_c.txt"}));
    EXPECT_EQ(trim(name_cell(0)), "report~2.txt");
}

// Each name class keeps its host name, byte for byte, and its time.
TEST_F(HostIdentity, HostNamesSurviveCopyAndMove) {
    const std::string classes[] = {
        "my notes.txt", "UPPER.TXT", "Привет мир.txt", "a_rather_long_file_name.text", "-dash.txt",
        "--checkpoint=1", "MiXeD.Txt", "no_extension_at_all", "semi;colon.txt", "$(touch PWNED).txt",
        "back`tick`.txt", "single'quote.txt", "double\"quote.txt", "star*.txt", "question?.txt",
        "[brackets].txt", "amp&.txt", "pipe|.txt", "gt>.txt", "lt<.txt", "tab\tname.txt",
        "new\nline.txt", "\xff\xfe invalid.txt", std::string(250, 'x') + ".txt", "emoji 😀.txt", "CON",
        "nul.txt", "a.b.c.d", "trailing space ", "#hash", "~tilde", "%percent%", "колонка.ТХТ", "x+y=z.txt"};
    const std::time_t when = local_time(2019, 7, 8, 9, 10, 11);
    for (const std::string& n : classes) {
        SCOPED_TRACE(n);
        const std::string in_sub = "SUB/" + n;
        c.file(n, n, when);
        d.dir("SUB");
        EXPECT_TRUE(run(to(bios_key::f2, "D:\\SUB")).empty());
        EXPECT_EQ(d.names("SUB"), names{n});
        EXPECT_EQ(d.read(in_sub), n);
        EXPECT_EQ(mtime_of(d / in_sub), when);
        EXPECT_TRUE(run(to(bios_key::f3, "D:\\")).empty());
        names both{"SUB", n};
        std::sort(both.begin(), both.end());
        EXPECT_EQ(d.names(), both);
        EXPECT_EQ(mtime_of(d / n), when);
        EXPECT_TRUE(c.names().empty());
        std::filesystem::remove_all(d / "SUB");
        ::unlink((d / n).c_str());
    }
}

TEST_F(HostIdentity, CaseTwinsEachKeepTheirOwnName) {
    c.file("Twin.txt", "upper");
    c.file("twin.txt", "lower");
    d.dir("SUB");
    // Entries: TWIN~1.TXT (Twin.txt) TWIN~2.TXT (twin.txt).
    EXPECT_TRUE(run(keys({{bios_key::insert, bios_key::insert}, to(bios_key::f2, "D:\\SUB")})).empty());
    EXPECT_EQ(d.read("SUB/Twin.txt"), "upper");
    EXPECT_EQ(d.read("SUB/twin.txt"), "lower");
    EXPECT_TRUE(run(keys({{bios_key::insert, bios_key::insert}, to(bios_key::f3, "D:\\")})).empty());
    EXPECT_EQ(d.read("Twin.txt"), "upper");
    EXPECT_EQ(d.read("twin.txt"), "lower");
    EXPECT_TRUE(c.names().empty());
}

TEST_F(HostIdentity, NewNamesAreMadeAsTyped) {
    c.file("aaa.txt", "source");  // first in the panel whatever is made
    struct target {
        std::uint16_t key;
        const char* typed;
        const temp_dir& drive;
        const char* host;
    };
    const target targets[] = {
        {bios_key::f2, "longfilename.txt", c, "longfilename.txt"},
        {bios_key::f2, "D:\\copy-of-src.txt", d, "copy-of-src.txt"},
        {bios_key::f2, "a b.txt", c, "a b.txt"},
    };
    for (const auto& t : targets) {
        SCOPED_TRACE(t.typed);
        EXPECT_TRUE(run(to(t.key, t.typed)).empty());
        EXPECT_EQ(t.drive.read(t.host), "source");
    }
    EXPECT_TRUE(run(to(bios_key::f3, "New Name.txt")).empty());
    EXPECT_EQ(c.names(), (names{"New Name.txt", "a b.txt", "longfilename.txt"}));
    EXPECT_TRUE(c.no_copy_temps() && d.no_copy_temps());
}

TEST_F(HostIdentity, ACaseOnlyRenameRenames) {
    c.file("newfile.txt", "n");
    EXPECT_TRUE(run(to(bios_key::f3, "NewFile.txt")).empty());
    EXPECT_EQ(c.names(), names{"NewFile.txt"});
    EXPECT_EQ(c.read("NewFile.txt"), "n");
}

// The entry under the cursor is replaced or removed by another program
// after the panel showed it: the action is refused and touches nothing.
TEST_F(HostIdentity, AnEntryChangedUnderTheShellIsNotActedOn) {
    struct change {
        const char* what;
        std::vector<std::uint16_t> keys;
        const char* box;
    };
    const change changes[] = {
        {"delete", {bios_key::f5, key_char('y'), bios_key::f1}, "Нельзя удалить файл"},
        {"copy", to(bios_key::f2, "D:\\", 1), "Нельзя копировать файл a.txt"},
        {"move", to(bios_key::f3, "D:\\", 1), "Нельзя переименовывать файл a.txt"},
        {"rename", to(bios_key::f3, "B.TXT", 1), "Нельзя переименовывать файл a.txt"},
        {"edit", {bios_key::f6, bios_key::f1}, "Файл исчез или изменён: a.txt"},
    };
    // An editor that leaves a mark where it ran: it must not run.
    temp_dir tools;
    tools.file("ed.sh", "#!/bin/sh\necho \"$1\" > " + (tools / "ran") + "\n");
    ::chmod((tools / "ed.sh").c_str(), 0755);
    ::setenv("EDITOR", (tools / "ed.sh").c_str(), 1);
    ::unsetenv("VISUAL");
    for (const auto& ch : changes) {
        SCOPED_TRACE(ch.what);
        c.file("a.txt", "shown");
        auto replace = [&] {
            c.file("other", "replacement");
            ::rename((c / "other").c_str(), (c / "a.txt").c_str());
        };
        EXPECT_EQ(run(ch.keys, replace), names{ch.box});
        EXPECT_EQ(c.names(), names{"a.txt"});
        EXPECT_EQ(c.read("a.txt"), "replacement");
        EXPECT_TRUE(d.names().empty());
        EXPECT_FALSE(tools.exists("ran"));
    }
    ::unsetenv("EDITOR");
}

TEST_F(HostIdentity, PipesAndDevicesAreRefusedAtOnce) {
    ASSERT_EQ(::mkfifo((c / "pipe").c_str(), 0644), 0);
    bool device = ::mknod((c / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
    c.dir("SUB");
    // Entries: NULL PIPE SUB (NULL only where a device node could be made).
    std::vector<std::uint16_t> to_pipe = device ? std::vector<std::uint16_t>{bios_key::down} : std::vector<std::uint16_t>{};
    EXPECT_EQ(run(keys({to_pipe, to(bios_key::f2, "SUB", 1)})), names{"Нельзя копировать файл pipe"});
    EXPECT_EQ(run(keys({to_pipe, to(bios_key::f3, "D:\\", 1)})), names{"Нельзя переименовывать файл pipe"});
    if (device) {
        EXPECT_EQ(run(to(bios_key::f2, "SUB", 1)), names{"Нельзя копировать файл null"});
        EXPECT_EQ(run(to(bios_key::f3, "D:\\", 1)), names{"Нельзя переименовывать файл null"});
    }
    EXPECT_EQ(c.names(), device ? (names{"SUB", "null", "pipe"}) : (names{"SUB", "pipe"}));
    EXPECT_TRUE(c.names("SUB").empty());
    EXPECT_TRUE(d.names().empty());
}

TEST_F(HostIdentity, DeletingALinkToADirectoryRemovesOnlyTheLink) {
    c.file("TARGET/keep.txt", "k");
    ASSERT_EQ(::symlink("TARGET", (c / "link").c_str()), 0);
    // Entries: LINK TARGET.
    EXPECT_TRUE(run({bios_key::f5, key_char('y')}).empty());
    EXPECT_EQ(c.names(), names{"TARGET"});
    EXPECT_EQ(c.read("TARGET/keep.txt"), "k");
}

// Enter on an entry that another program removed after the listing: the
// box, then the listing read again without it, marks and cursor reset. An
// entry that is there but no program keeps the listing as it was.
TEST_F(HostIdentity, EnterOnAnEntryThatWentReadsTheListingAgain) {
    struct row {
        const char* what;
        std::vector<std::uint16_t> keys;  // AAA is marked first
        const char* remove;               // before Enter
        const char* box;
        names listed;
        int marks;
    } rows[] = {
        {"directory", {bios_key::insert, bios_key::enter, bios_key::f1}, "GONE", "Нельзя войти в директорий GONE",
         {"AAA", "note.txt", "zzz.sh"}, 0},
        {"program", {bios_key::insert, bios_key::down, bios_key::down, bios_key::enter, bios_key::f1}, "zzz.sh",
         "Файл исчез или изменён: zzz.sh", {"AAA", "GONE", "note.txt"}, 0},
        {"no program", {bios_key::insert, bios_key::down, bios_key::enter, bios_key::f1}, nullptr,
         "Это не программа: note.txt", {"AAA", "GONE", "note.txt", "zzz.sh"}, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        for (const auto& n : c.names()) std::filesystem::remove_all(c / n);
        c.dir("AAA");
        c.dir("GONE");
        c.file("note.txt", "n");
        c.file("zzz.sh", "#!/bin/sh\n");
        ::chmod((c / "zzz.sh").c_str(), 0755);
        auto remove = [&] { if (r.remove) std::filesystem::remove_all(c / r.remove); };
        EXPECT_EQ(run(r.keys, remove, r.keys.size() - 2), names{r.box});
        names shown;
        for (int i = 0; i < numfile; ++i) shown.push_back(trim(name_cell(i)));
        EXPECT_EQ(shown, r.listed);
        EXPECT_EQ(num_ins, r.marks);
        if (r.marks == 0) {
            EXPECT_EQ(curfile, 0);
        }
    }
}

// A name DOS could not show: a leading dot (hidden), a blank at either end
// or only blanks. Refused with the action's box (for a copy, the box of a
// destination that cannot be made), and nothing is made.
TEST_F(HostIdentity, ANewNameDosCannotShowIsRefused) {
    const char* mkdir_box = "Ошибка при создании директории";
    const char* copy_box = "Ошибка при копировании файла a.txt";
    const char* rename_box = "Нельзя переименовывать файл a.txt";
    struct row {
        std::uint16_t key;
        const char* typed;
        const char* box;
    } rows[] = {
        {bios_key::f4, ".x", mkdir_box},
        {bios_key::f4, "nd ", mkdir_box},
        {bios_key::f4, " lead", mkdir_box},
        {bios_key::f4, "   ", mkdir_box},
        {bios_key::f4, "nd .", mkdir_box},  // the dot DOS drops leaves the blank
        {bios_key::f2, "x.txt ", copy_box},
        {bios_key::f2, "D:\\x.txt ", copy_box},
        {bios_key::f2, "D:\\ lead.txt", copy_box},
        {bios_key::f2, "SUB\\ ", copy_box},
        {bios_key::f3, ".hidden", rename_box},
        {bios_key::f3, "x.txt ", rename_box},
        {bios_key::f3, "SUB\\ ", rename_box},
        {bios_key::f3, "D:\\x.txt ", copy_box},  // the move between drives copies
        {bios_key::f3, "D:\\ ", copy_box},
    };
    c.file("a.txt", "a");
    c.dir("SUB");
    for (const row& r : rows) {
        SCOPED_TRACE(std::string("[") + r.typed + "]");
        EXPECT_EQ(run(keys({{r.key}, key_text(r.typed), {bios_key::enter, bios_key::f1}})), names{r.box});
        EXPECT_EQ(c.names(), (names{"SUB", "a.txt"}));
        EXPECT_TRUE(c.names("SUB").empty());
        EXPECT_TRUE(d.names().empty());
        EXPECT_EQ(c.read("a.txt"), "a");
    }
    EXPECT_TRUE(c.no_copy_temps() && d.no_copy_temps());
}

// Entered as a user without read permission: the way out and one box.
TEST_F(HostIdentity, ADirectoryThatCannotBeReadShowsTheWayOut) {
    c.dir("LOCKED");
    c.file("LOCKED/secret.txt", "s");
    open_to_all(c.path());
    ::chmod((c / "LOCKED").c_str(), 0311);
    int rc = as_nobody([&] {
        names seen = run({bios_key::enter, bios_key::down, bios_key::up, bios_key::esc});
        bool way_out = trim(name_cell(0)) == "..";
        return (seen == names{"Дисковая ошибка"} ? 1 : 0) | (way_out ? 2 : 0) | (numfile == 1 ? 4 : 0);
    });
    EXPECT_EQ(rc, 7);
}

// A directory the user may not search is not entered: the box names it.
TEST_F(HostIdentity, ADirectoryThatCannotBeSearchedIsNotEntered) {
    c.dir("NOENTRY");
    c.file("NOENTRY/inside.txt", "i");
    open_to_all(c.path());
    ::chmod((c / "NOENTRY").c_str(), 0644);
    int rc = as_nobody([&] {
        names seen = run({bios_key::enter, bios_key::f1});
        bool still_here = trim(name_cell(0)) == "NOENTRY";
        return (seen == names{"Нельзя войти в директорий NOENTRY"} ? 1 : 0) | (still_here ? 2 : 0);
    });
    EXPECT_EQ(rc, 3);
}

}  // namespace
}  // namespace bp::test

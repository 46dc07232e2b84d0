// Whole directories copied, moved, renamed and deleted on real temporary
// trees: what is on the disk afterwards (contents, host names, times, modes,
// links), what was never touched, and what the one summary box says.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "fileops/tree_report.h"
#include "host/files/file_copy_testing.h"
#include "host/drives/dos_drives.h"
#include "host/walks/dos_tree_testing.h"
#include "other_user.h"
#include "pc/machine.h"
#include "shell/main_loop.h"
#include "shell_run.h"
#include "temp_drive.h"

namespace bp::test {
namespace {

namespace fs = std::filesystem;

const std::time_t file_time = local_time(2001, 2, 3, 4, 5, 6);
const std::time_t dir_time = local_time(1999, 12, 31, 23, 58);

struct timespec mtime_of(const std::string& path) {
    struct stat st{};
    ::lstat(path.c_str(), &st);
    return st.st_mtim;
}

mode_t mode_of(const std::string& path) {
    struct stat st{};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

void set_mtime(const std::string& path, std::time_t t) {
    struct timespec ts[2] = {{t, 0}, {t, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), ts, AT_SYMLINK_NOFOLLOW);
}

std::string link_target(const std::string& path) {
    std::error_code ec;
    return fs::read_symlink(path, ec).string();
}

// Every entry below dir, relative, links not followed, sorted.
std::vector<std::string> tree_names(const std::string& dir) {
    std::vector<std::string> out;
    if (!fs::exists(dir)) return out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) out.push_back(e.path().lexically_relative(dir).string());
    std::sort(out.begin(), out.end());
    return out;
}

// The whole screen, rows joined by newlines, as text.
std::string whole_screen() {
    std::string s;
    for (int r = 1; r <= 25; ++r) s += screen_text(r) + "\n";
    return s;
}

// Counts the copies of a walk and runs a step at the n-th, just before the
// copy would take its name, or before a move looks at its source again.
struct step_watch : copy_watch, copy_steps {
    int links = 0, checks = 0, at_link = 0, at_check = 0;
    std::function<void()> step;
    std::function<void()> on_copied;  // after each chunk of a file's data
    void copied(long long, long long) override {
        if (on_copied) on_copied();
    }
    void before_link() override {
        if (++links == at_link && step) step();
    }
    void before_source_check() override {
        if (++checks == at_check && step) step();
    }
};

// Keys arrive while a walk runs, as the user presses them: the scripted
// machine's own source hands keys out only at a wait.
struct pressing : front_end {
    front_end* under;
    std::vector<std::uint16_t> pressed;
    int& polls;  // looks at the keys outside a wait
    std::function<void()> on_present;
    pressing(front_end* f, int& count) : under(f), polls(count) {}
    void present() override {
        under->present();
        if (on_present) on_present();
    }
    bool wait_keys(key_queue& q) override { return under->wait_keys(q); }
    void poll_keys(key_queue& q) override {
        ++polls;
        for (std::uint16_t k : pressed) q.push_back({k, 0});
        pressed.clear();
    }
};

// C: holds SRC, the tree, and XOUT, a directory elsewhere on C:; D: is a
// second drive on the same file system, E: one of its own (a tmpfs, where
// the tests may mount one) for moves that must copy, F: a small one.
// Entries of C:\: SRC (the cursor entry), then what a test adds, XOUT.
// SRC: A.TXT, "long name.txt", .hidden, SUB/B.TXT, SUB/DEEP/C.TXT, EMPTY/,
// LINK -> A.TXT, DLINK -> a directory outside the drives, GONE -> nothing,
// PIPE (a FIFO).
class Trees : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(use_own_interpreter()) << "run through ctest";
        c.file("SRC/A.TXT", "alpha", file_time);
        ::chmod((c / "SRC/A.TXT").c_str(), 0640);
        c.file("SRC/long name.txt", "long", file_time);
        c.file("SRC/.hidden", "hidden", file_time);
        c.file("SRC/SUB/B.TXT", "bravo", file_time);
        c.file("SRC/SUB/DEEP/C.TXT", std::string(70000, 'c'), file_time);
        c.dir("SRC/EMPTY");
        c.dir("XOUT");
        outside.file("KEEP.TXT", "outside");
        ::symlink("A.TXT", (c / "SRC/LINK").c_str());
        ::symlink(outside.path().c_str(), (c / "SRC/DLINK").c_str());
        ::symlink("NOWHERE", (c / "SRC/GONE").c_str());
        ::mkfifo((c / "SRC/PIPE").c_str(), 0644);
        set_mtime(c / "SRC/LINK", file_time);
        ::chmod((c / "SRC/SUB").c_str(), 0750);
        for (const char* d : {"SRC/SUB/DEEP", "SRC/SUB", "SRC/EMPTY", "SRC"}) set_mtime(c / d, dir_time);
        mount_drives({&c, &d, &e, &f}, c.path());
        set_tree_copy_watch(&watch);
    }
    void TearDown() override { set_tree_copy_watch(nullptr); }

    // Runs the shell; the screens at each key wait are kept.
    void run(const std::vector<std::uint16_t>& k) {
        screens.clear();
        run_with_keys(
            [this] {
                polls = 0;
                pressing p(current_front_end(), polls);
                p.on_present = on_present;
                keys_now = &p;
                set_front_end(&p);
                bp::main();
            },
            k, [this](std::size_t i) {
                screens.push_back(whole_screen());
                if (on_key) on_key(i);
            });
        set_front_end(nullptr);
        keys_now = nullptr;
    }
    int polls = 0;  // of the last run

    bool shown(const std::string& text) const {
        for (const auto& s : screens)
            if (s.find(text) != std::string::npos) return true;
        return false;
    }

    // Shown on a row of a window, with only blanks between it and the two
    // sides of the frame.
    bool framed(const std::string& text) const {
        const std::string side = "║";
        auto blank = [](const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; };
        for (const auto& s : screens) {
            std::istringstream rows(s);
            for (std::string row; std::getline(rows, row);) {
                std::size_t at = row.find(text);
                if (at == std::string::npos) continue;
                std::size_t left = row.rfind(side, at), right = row.find(side, at + text.size());
                if (left == std::string::npos || right == std::string::npos) continue;
                std::size_t after_left = left + side.size(), after_text = at + text.size();
                if (blank(row.substr(after_left, at - after_left)) && blank(row.substr(after_text, right - after_text)))
                    return true;
            }
        }
        return false;
    }

    // The entries of a complete copy of SRC: all but the pipe.
    static std::vector<std::string> copied_names() {
        return {".hidden", "A.TXT", "DLINK", "EMPTY", "GONE", "LINK", "SUB", "SUB/B.TXT", "SUB/DEEP", "SUB/DEEP/C.TXT",
                "long name.txt"};
    }

    void expect_whole_copy(const std::string& to) {
        EXPECT_EQ(tree_names(to), copied_names());
        EXPECT_EQ(read(to + "/A.TXT"), "alpha");
        EXPECT_EQ(read(to + "/long name.txt"), "long");
        EXPECT_EQ(read(to + "/.hidden"), "hidden");
        EXPECT_EQ(read(to + "/SUB/DEEP/C.TXT"), std::string(70000, 'c'));
        EXPECT_EQ(mtime_of(to + "/SUB/DEEP/C.TXT").tv_sec, file_time);
        EXPECT_EQ(mode_of(to + "/A.TXT"), 0640u);
        EXPECT_EQ(mode_of(to + "/SUB"), 0750u);
        for (const char* dir : {"", "/SUB", "/SUB/DEEP", "/EMPTY"}) EXPECT_EQ(mtime_of(to + dir).tv_sec, dir_time) << dir;
        // Links are links, with their own targets; the one to a directory is not gone through.
        EXPECT_EQ(link_target(to + "/LINK"), "A.TXT");
        EXPECT_EQ(link_target(to + "/DLINK"), outside.path());
        EXPECT_EQ(link_target(to + "/GONE"), "NOWHERE");
        EXPECT_EQ(mtime_of(to + "/LINK").tv_sec, file_time);
    }

    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    static std::vector<std::uint16_t> to(std::uint16_t fkey, const std::string& dest) {
        return keys({{fkey}, key_text(dest), {bios_key::enter}});
    }

    temp_dir c, d, outside;
    temp_dir e{std::size_t(16) << 20};
    temp_dir f{std::size_t(64) << 10};
    step_watch watch;
    pressing* keys_now = nullptr;
    std::function<void(std::size_t)> on_key;  // before each key is handed out
    std::function<void()> on_present;         // each time the screen goes out
    std::vector<std::string> screens;
};

const std::uint16_t any_key = bios_key::f1, yes = key_char('y');

TEST_F(Trees, CopyKeepsNamesTimesModesAndLinksAndSkipsThePipe) {
    auto original = tree_names(c / "SRC");
    // Into a directory on another drive, and into one on this drive.
    run(keys({to(bios_key::f2, "D:\\"), {any_key}, to(bios_key::f2, "XOUT"), {any_key}}));
    expect_whole_copy(d / "SRC");
    expect_whole_copy(c / "XOUT/SRC");
    EXPECT_EQ(tree_names(c / "SRC"), original);
    EXPECT_EQ(tree_names(outside.path()), std::vector<std::string>{"KEEP.TXT"});
    EXPECT_TRUE(shown("Не обычный файл, пропущено: 1 (PIPE)"));
    EXPECT_TRUE(d.no_copy_temps("SRC") && d.no_copy_temps("SRC/SUB/DEEP"));
}

TEST_F(Trees, CopyToANewNameMakesIt) {
    run(keys({to(bios_key::f2, "D:\\TWIN"), {any_key}}));
    expect_whole_copy(d / "TWIN");
}

TEST_F(Trees, WhatTheDestinationHoldsIsNeverReplaced) {
    d.file("SRC/SUB/B.TXT", "mine");
    d.file("SRC/EMPTY", "a file where the copy wants a directory");
    run(keys({to(bios_key::f2, "D:\\"), {any_key}}));
    EXPECT_EQ(read(d / "SRC/SUB/B.TXT"), "mine");
    EXPECT_EQ(read(d / "SRC/EMPTY"), "a file where the copy wants a directory");
    EXPECT_EQ(read(d / "SRC/SUB/DEEP/C.TXT"), std::string(70000, 'c'));
    EXPECT_EQ(read(d / "SRC/A.TXT"), "alpha");
    EXPECT_TRUE(shown("Уже есть, не заменено: 2 (EMPTY)"));
}

// Another program makes the very name the second copy is about to take.
TEST_F(Trees, AFileMadeMeanwhileByAnotherProgramIsKept) {
    c.file("TRIO/A1.TXT", "1");
    c.file("TRIO/A2.TXT", "2");
    c.file("TRIO/A3.TXT", "3");
    std::string progress;
    watch.at_link = 2;
    watch.step = [&] {
        std::ofstream(d / "TRIO/A2.TXT") << "theirs";
        progress = screen_text(11, 10, 70);
    };
    run(keys({{bios_key::down}, to(bios_key::f2, "D:\\"), {any_key}}));
    EXPECT_EQ(read(d / "TRIO/A1.TXT"), "1");
    EXPECT_EQ(read(d / "TRIO/A2.TXT"), "theirs");
    EXPECT_EQ(read(d / "TRIO/A3.TXT"), "3");
    EXPECT_TRUE(d.no_copy_temps("TRIO"));
    EXPECT_TRUE(shown("Уже есть, не заменено: 1 (A2.TXT)"));
    EXPECT_EQ(trim(progress), "Копирую A2.TXT       1/3 файлов, 1/1 КБ");
}

// The line counts a file's bytes while it is copied, before the file is done.
TEST_F(Trees, ProgressCountsTheBytesOfTheFileBeingCopied) {
    c.file("TRIO/BIG.DAT", std::string(3 << 20, 'b'));
    std::string progress;
    watch.on_copied = [&] { progress = trim(screen_text(11, 10, 70)); };
    run(keys({{bios_key::down}, to(bios_key::f2, "D:\\"), {any_key}}));
    EXPECT_EQ(progress, "Копирую BIG.DAT      0/1 файлов, 3072/3072 КБ");
    EXPECT_EQ(fs::file_size(d / "TRIO/BIG.DAT"), std::size_t(3) << 20);
}

TEST_F(Trees, MoveAcrossFileSystemsTakesAllAndRemovesTheSource) {
    if (!e.on_own_fs()) GTEST_SKIP() << "SKIPPED: no tmpfs of its own (needs root)";
    run(keys({to(bios_key::f3, "E:\\"), {any_key}}));
    expect_whole_copy(e / "SRC");
    // Only the pipe, which is no file to move, keeps its directory.
    EXPECT_EQ(tree_names(c / "SRC"), std::vector<std::string>{"PIPE"});
    EXPECT_TRUE(shown("Не обычный файл, пропущено: 1 (PIPE)"));
    EXPECT_TRUE(shown("Директорий не пуст, оставлен: 1 (SRC)"));
    EXPECT_EQ(tree_names(outside.path()), std::vector<std::string>{"KEEP.TXT"});
}

// While a batch's sync takes its time, the progress line says what the
// wait is for (the sync is held until the line has been shown).
TEST_F(Trees, AMoveSaysItIsMakingSureOfTheDiskWhileItSyncs) {
    if (!e.on_own_fs()) GTEST_SKIP() << "SKIPPED: no tmpfs of its own (needs root)";
    std::atomic<bool> said{false};
    on_present = [&] {
        if (screen_text(11, 6, 70).find("Убеждаюсь, что всё на диске...") != std::string::npos) said = true;
    };
    bool held = false;
    set_tree_step_hook([&](const char* what, const std::string&) {
        if (std::string(what) != "sync") return;
        held = true;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!said && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    });
    run(keys({to(bios_key::f3, "E:\\"), {any_key}}));
    set_tree_step_hook(nullptr);
    EXPECT_TRUE(held);
    EXPECT_TRUE(said);
    expect_whole_copy(e / "SRC");
    EXPECT_EQ(tree_names(c / "SRC"), std::vector<std::string>{"PIPE"});
}

// The read-only question comes while the move's progress window is open:
// after it, the panel is drawn whole again, every row of it between the
// frame's sides with its three column bars, not in what a window left.
TEST_F(Trees, AfterTheReadOnlyQuestionThePanelIsWhole) {
    ::unlink((c / "SRC/PIPE").c_str());
    ::chmod((c / "SRC/SUB/B.TXT").c_str(), 0444);
    run(keys({to(bios_key::f3, "E:\\"), {yes, key_char(' ')}}));
    ASSERT_TRUE(framed("Только для чтения: 1. Перенести и их? (Y/N)"));
    EXPECT_EQ(read(e / "SRC/SUB/B.TXT"), "bravo");
    EXPECT_FALSE(fs::exists(c / "SRC"));
    std::istringstream rows(screens.back());
    std::string row;
    for (int r = 1; std::getline(rows, row) && r <= 22; ++r) {
        if (r < 3) continue;
        std::vector<std::string> glyphs;
        for (std::size_t i = 0; i < row.size();) {
            std::size_t n = 1;
            while (i + n < row.size() && (static_cast<unsigned char>(row[i + n]) & 0xC0) == 0x80) ++n;
            glyphs.push_back(row.substr(i, n));
            i += n;
        }
        ASSERT_GE(glyphs.size(), 40u) << "row " << r << ": " << row;
        EXPECT_EQ(glyphs[0] + glyphs[13] + glyphs[23] + glyphs[32] + glyphs[39], "║│││║") << "row " << r << ": " << row;
    }
}

TEST_F(Trees, MoveLeavesWhatItCannotTakeWhole) {
    if (!e.on_own_fs()) GTEST_SKIP() << "SKIPPED: no tmpfs of its own (needs root)";
    ::unlink((c / "SRC/PIPE").c_str());
    ::chmod((c / "SRC/SUB/B.TXT").c_str(), 0444);
    // The second file moved is changed by another program between its copy
    // and the removal: both stay.
    std::string second;
    watch.at_check = 2;
    watch.step = [&] {
        // The one being moved is in both places now.
        for (std::string name : {"A.TXT", "long name.txt", ".hidden"})
            if (second.empty() && fs::exists(c / ("SRC/" + name)) && fs::exists(e / ("SRC/" + name))) {
                second = name;
                std::ofstream(c / ("SRC/" + name), std::ios::app) << "+";
            }
    };
    // The question for the one read-only file: anything but 'y' keeps it.
    run(keys({to(bios_key::f3, "E:\\"), {key_char('n'), any_key}}));
    EXPECT_TRUE(framed("Только для чтения: 1. Перенести и их? (Y/N)"));
    ASSERT_FALSE(second.empty());
    EXPECT_TRUE(fs::exists(c / ("SRC/" + second)));
    EXPECT_TRUE(fs::exists(e / ("SRC/" + second)));
    EXPECT_EQ(read(c / "SRC/SUB/B.TXT"), "bravo");
    EXPECT_FALSE(fs::exists(e / "SRC/SUB/B.TXT"));
    EXPECT_FALSE(fs::exists(c / "SRC/SUB/DEEP"));
    EXPECT_EQ(read(e / "SRC/SUB/DEEP/C.TXT"), std::string(70000, 'c'));
    EXPECT_TRUE(shown("Только для чтения, оставлено: 1 (B.TXT)"));
    EXPECT_TRUE(shown("Ошибка, оставлено: 1 ("));
    EXPECT_TRUE(shown("Директорий не пуст, оставлен: 2 (SUB)"));
    EXPECT_TRUE(framed("Press any key")) << "the summary's prompt stands on its frame";
    EXPECT_TRUE(e.no_copy_temps("SRC"));
}

// One drive over two file systems, where the host cannot rename a
// directory from one to the other (as DOS cannot move one to another
// parent): the tree is moved as to another drive.
TEST_F(Trees, MoveWithinADriveThatCannotRenameIt) {
    c.dir("XOUT/MNT");
    if (::mount("tmpfs", (c / "XOUT/MNT").c_str(), "tmpfs", 0, "size=8m") != 0)
        GTEST_SKIP() << "SKIPPED: no tmpfs of its own (needs root)";
    run(keys({to(bios_key::f3, "XOUT\\MNT"), {any_key}}));
    expect_whole_copy(c / "XOUT/MNT/SRC");
    EXPECT_EQ(tree_names(c / "SRC"), std::vector<std::string>{"PIPE"});
    EXPECT_TRUE(shown("Не обычный файл, пропущено: 1 (PIPE)"));
    ::umount2((c / "XOUT/MNT").c_str(), MNT_DETACH);
}

TEST_F(Trees, RenameWithinADriveAndIntoItselfRefused) {
    run(keys({to(bios_key::f3, "SRC\\SUB\\NEW"), {any_key}, to(bios_key::f2, "SRC\\SUB"), {any_key}}));
    EXPECT_TRUE(shown("Нельзя копировать в себя: SRC"));
    EXPECT_FALSE(fs::exists(c / "SRC/SUB/NEW"));
    EXPECT_FALSE(fs::exists(c / "SRC/SUB/SRC"));
    struct stat st{};
    ::stat((c / "SRC").c_str(), &st);
    ino_t was = st.st_ino;
    run(to(bios_key::f3, "RENAMED"));
    ::stat((c / "RENAMED").c_str(), &st);
    EXPECT_EQ(st.st_ino, was);  // renamed, not copied
    EXPECT_FALSE(fs::exists(c / "SRC"));
    // Entries now: AFILE, RENAMED, XOUT. Onto a file refused; into a
    // directory under its own name.
    c.file("AFILE", "a");
    run(keys({{bios_key::down}, to(bios_key::f3, "AFILE"), {any_key}}));
    EXPECT_TRUE(shown("Нельзя переместить директорий RENAMED"));
    EXPECT_EQ(read(c / "AFILE"), "a");
    run(keys({{bios_key::down}, to(bios_key::f3, "XOUT")}));
    EXPECT_EQ(link_target(c / "XOUT/RENAMED/LINK"), "A.TXT");
}

// Read-only means the owner has no write bit, root included: after the
// second question a third one names how many; 'y' takes them too, any
// other key keeps them and the rest goes.
TEST_F(Trees, DeleteAsksAgainThenAboutTheReadOnly) {
    ::chmod((c / "SRC/SUB/B.TXT").c_str(), 0444);
    run(keys({{bios_key::f5, yes, key_char('n')}}));
    EXPECT_TRUE(framed("Удалить директорий SRC со всем,"));
    EXPECT_TRUE(framed("что в нём: файлов 9, директорий 3? (Y/N)"));
    EXPECT_EQ(tree_names(c / "SRC").size(), copied_names().size() + 1);
    run(keys({{bios_key::f5, yes, yes, bios_key::f1, any_key}}));
    EXPECT_TRUE(framed("Только для чтения: 1. Удалить и их? (Y/N)"));
    EXPECT_EQ(tree_names(c / "SRC"), (std::vector<std::string>{"SUB", "SUB/B.TXT"}));
    EXPECT_TRUE(shown("Только для чтения, оставлено: 1 (B.TXT)"));
    EXPECT_TRUE(shown("Директорий не пуст, оставлен: 2 (SUB)"));
    // The link to a directory went as a link; what it pointed at stays.
    EXPECT_EQ(tree_names(outside.path()), std::vector<std::string>{"KEEP.TXT"});
    run(keys({{bios_key::f5, yes, yes, yes}}));
    EXPECT_FALSE(fs::exists(c / "SRC"));
    // A single read-only file's box says why.
    c.file("RO.TXT", "ro");
    ::chmod((c / "RO.TXT").c_str(), 0444);
    run(keys({{bios_key::f5, yes, any_key}}));
    EXPECT_TRUE(framed("Только для чтения, оставлено"));
    EXPECT_EQ(read(c / "RO.TXT"), "ro");
}

// For another user the same: the owner's write bit decides, not whether
// this user may write the file (A.TXT stays root's, 0644).
TEST_F(Trees, ReadOnlyIsTheOwnersWriteBitForAnotherUserToo) {
    ::unlink((c / "SRC/PIPE").c_str());
    open_to_all(c.path());
    for (const auto& entry : fs::recursive_directory_iterator(c / "SRC")) ::lchown(entry.path().c_str(), 65534, 65534);
    ::chown((c / "SRC").c_str(), 65534, 65534);
    ::chown((c / "SRC/A.TXT").c_str(), 0, 0);
    ::chmod((c / "SRC/SUB/B.TXT").c_str(), 0444);
    int got = as_nobody([&] {
        run(keys({{bios_key::f5, yes, yes, yes}}));
        return shown("Только для чтения: 1. Удалить и их? (Y/N)") ? 0 : 1;
    });
    EXPECT_EQ(got, 0);
    EXPECT_FALSE(fs::exists(c / "SRC"));
}

TEST_F(Trees, MarkedFilesAndDirectoriesEachGoTheirWay) {
    c.file("Z.TXT", "zulu");
    // Entries: SRC, XOUT, Z.TXT; SRC and Z.TXT marked.
    auto mark = std::vector<std::uint16_t>{bios_key::insert, bios_key::down, bios_key::insert};
    run(keys({mark, to(bios_key::f2, "D:\\"), {any_key}}));
    EXPECT_EQ(read(d / "Z.TXT"), "zulu");
    expect_whole_copy(d / "SRC");
    run(keys({mark, {bios_key::f5, yes, yes}}));
    EXPECT_FALSE(fs::exists(c / "Z.TXT"));
    EXPECT_FALSE(fs::exists(c / "SRC"));
}

TEST_F(Trees, AFullDiskKeepsWhatFitsWholeAndNothingPartial) {
    if (!f.on_own_fs()) GTEST_SKIP() << "SKIPPED: no tmpfs of its own (needs root)";
    run(keys({to(bios_key::f2, "F:\\"), {any_key}}));
    EXPECT_EQ(read(f / "SRC/A.TXT"), "alpha");
    EXPECT_EQ(read(f / "SRC/SUB/B.TXT"), "bravo");
    EXPECT_FALSE(fs::exists(f / "SRC/SUB/DEEP/C.TXT"));
    EXPECT_TRUE(f.no_copy_temps("SRC/SUB/DEEP"));
    EXPECT_TRUE(shown("Ошибка, оставлено: 1 (C.TXT)"));
}

// Below the cursor entry no DOS limit holds on the host: a path far longer
// than DOS's 63 characters and a directory of more entries than a listing
// shows are copied, moved and deleted whole.
TEST_F(Trees, DeepPathsAndBigDirectoriesGoWhole) {
    if (!e.on_own_fs()) GTEST_SKIP() << "SKIPPED: no tmpfs of its own (needs root)";
    const std::string chain = "BIG/AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/GGGGGGGG/HHHHHHHH";
    c.file(chain + "/DEEP.TXT", "deep");
    c.dir("BIG/MANY");
    for (int i = 0; i < 1600; ++i) std::ofstream(c / ("BIG/MANY/f" + std::to_string(i) + ".txt")) << i;
    auto whole = [&](const std::string& root) {
        EXPECT_EQ(read(root + "/" + chain.substr(4) + "/DEEP.TXT"), "deep");
        EXPECT_EQ(tree_names(root + "/MANY").size(), 1600u);
        EXPECT_EQ(read(root + "/MANY/f1599.txt"), "1599");
    };
    // Entries: BIG, SRC, XOUT.
    run(keys({to(bios_key::f2, "D:\\")}));
    whole(d / "BIG");
    run(keys({to(bios_key::f3, "E:\\")}));
    whole(e / "BIG");
    EXPECT_FALSE(fs::exists(c / "BIG"));
    mount_drives({&c, &d, &e, &f}, d.path());
    run(keys({{bios_key::f5, yes, yes}}));
    EXPECT_TRUE(framed("что в нём: файлов 1601, директорий 9? (Y/N)"));
    EXPECT_FALSE(fs::exists(d / "BIG"));
    EXPECT_FALSE(shown("Итог"));
}

// F3 of a file or a directory to its own place renames nothing and says so.
TEST_F(Trees, RenameOntoItsOwnPlaceSaysSo) {
    c.file("AFILE", "a");
    // Entries: AFILE, SRC, XOUT. (A name in another case renames: "afile".)
    for (const char* dest : {".", "C:", "C:\\", "AFILE", "C:\\AFILE"}) {
        SCOPED_TRACE(dest);
        run(keys({to(bios_key::f3, dest), {any_key}}));
        EXPECT_TRUE(shown("Нельзя переименовывать файл afile"));
        EXPECT_EQ(read(c / "AFILE"), "a");
    }
    run(keys({{bios_key::down}, to(bios_key::f3, "."), {any_key}}));
    EXPECT_TRUE(shown("Нельзя переместить директорий SRC"));
    EXPECT_TRUE(fs::exists(c / "SRC/A.TXT"));
}

// Into itself through the drive table: the destination is the source, or
// lies inside it, by what the directories are, though no DOS path says so.
TEST_F(Trees, IntoItselfThroughTheDriveTableIsRefused) {
    c.dir("SRC/SUB/DST");
    auto original = tree_names(c / "SRC");
    struct {
        const char* d_below_c;
        const char* dest;
    } cases[] = {{"/SRC/SUB/DST", "D:\\"}, {"", "D:\\SRC"}, {"", "D:\\SRC\\SUB"}};
    for (const auto& x : cases) {
        for (std::uint16_t fkey : {bios_key::f2, bios_key::f3}) {
            SCOPED_TRACE(std::string("D=C") + x.d_below_c + ", " + x.dest + (fkey == bios_key::f2 ? ", F2" : ", F3"));
            std::string error;
            ASSERT_TRUE(dos_setup("C=" + c.path() + ";D=" + c.path() + x.d_below_c, c.path(), error)) << error;
            run(keys({to(fkey, x.dest), {any_key}}));
            EXPECT_TRUE(shown("Нельзя копировать в себя: SRC"));
            EXPECT_EQ(tree_names(c / "SRC"), original);
        }
    }
}

// A file-size limit fails the file that passes it, with the summary's
// line, instead of ending the shell; the shell's own handling of the signal
// comes back after the walk.
TEST_F(Trees, AFileSizeLimitFailsTheFileNotTheShell) {
    pid_t pid = ::fork();
    if (pid == 0) {
        struct rlimit small{32 << 10, 32 << 10};
        ::setrlimit(RLIMIT_FSIZE, &small);
        run(keys({to(bios_key::f2, "D:\\"), {any_key}}));
        struct sigaction now{};
        ::sigaction(SIGXFSZ, nullptr, &now);
        bool failed_one = shown("Ошибка, оставлено: 1 (C.TXT)") && !fs::exists(d / "SRC/SUB/DEEP/C.TXT");
        ::_exit(!failed_one ? 1 : now.sa_handler != SIG_DFL ? 2 : read(d / "SRC/A.TXT") != "alpha" ? 3 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no summary of the failed file, 2: the signal left ignored, 3: the rest not copied";
}

// A directory that can be read but not searched (0600): its entries cannot
// be looked at, and each is counted and named, by a user the mode binds.
TEST_F(Trees, EntriesThatCannotBeLookedAtAreCountedAndNamed) {
    open_to_all(c.path());
    open_to_all(d.path());
    for (const temp_dir* t : {&c, &d}) {
        ::chown(t->path().c_str(), 65534, 65534);
        for (const auto& entry : fs::recursive_directory_iterator(t->path()))
            ::lchown(entry.path().c_str(), 65534, 65534);
    }
    ::chmod((c / "SRC/SUB").c_str(), 0600);
    int got = as_nobody([&] {
        run(keys({to(bios_key::f2, "D:\\"), {any_key}}));
        return shown("Недоступно или подменено: 2 (B.TXT)") ? 0 : 1;
    });
    ::chmod((c / "SRC/SUB").c_str(), 0750);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(read(d / "SRC/A.TXT"), "alpha");
    // The copy of SUB got nothing: it is not left behind empty.
    EXPECT_FALSE(fs::exists(d / "SRC/SUB"));
}

// Something mounted on a directory of the tree keeps it, and the summary
// says why: not "not empty".
TEST_F(Trees, ABusyMountPointIsToldApart) {
    if (::mount("tmpfs", (c / "SRC/EMPTY").c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "SKIPPED: no tmpfs of its own (needs root)";
    run(keys({{bios_key::f5, yes, yes, any_key}}));
    ::umount2((c / "SRC/EMPTY").c_str(), MNT_DETACH);
    EXPECT_TRUE(shown("Ошибка, оставлено: 1 (EMPTY)"));
    EXPECT_TRUE(shown("Директорий не пуст, оставлен: 1 (SRC)"));
    EXPECT_FALSE(shown("Директорий не пуст, оставлен: 1 (EMPTY)"));
    EXPECT_EQ(tree_names(c / "SRC"), std::vector<std::string>{"EMPTY"});
}

// In a directory of 63 characters, an entry's full path is longer than DOS
// can give: nothing is walked, least of all the directory the shell is in.
TEST_F(Trees, AnEntryDosCannotNameInFullIsNotWalked) {
    const std::string here = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/GGGGGG";  // C:\ and 60
    c.file(here + "/KEEP.TXT", "keep");
    c.file(here + "/SUBDIR12.XYZ/IN.TXT", "in");
    mount_drives({&c, &d}, c / here);
    // Entries: .., KEEP.TXT, SUBDIR12.XYZ.
    run(keys({{bios_key::down, bios_key::down, bios_key::f5, yes, any_key}, to(bios_key::f2, "D:\\"), {any_key}}));
    EXPECT_EQ(read(c / (here + "/KEEP.TXT")), "keep");
    EXPECT_EQ(read(c / (here + "/SUBDIR12.XYZ/IN.TXT")), "in");
    EXPECT_TRUE(shown("Нельзя удалить директорий"));
    EXPECT_TRUE(shown("Ошибка при копировании файла SUBDIR12.XYZ"));
    EXPECT_TRUE(tree_names(d.path()).empty());
}

// Esc while the tree is counted: nothing is begun, not even the target.
TEST_F(Trees, EscWhileCountingBeginsNothing) {
    auto k = keys({to(bios_key::f2, "D:\\NEW"), {any_key}});
    std::size_t enter = k.size() - 2;
    on_key = [&](std::size_t i) {
        if (i == enter) keys_now->pressed.push_back(bios_key::esc);
    };
    run(k);
    EXPECT_FALSE(fs::exists(d / "NEW"));
    EXPECT_TRUE(shown("Остановлено: сделанное цело"));
}

// A walk asks for the keys by the clock, not for each file: a copy of 2000
// files asks no more often than its time allows (a few more for the
// shell's own key waits around it).
TEST_F(Trees, TheKeyboardIsAskedByTheClockNotForEachFile) {
    for (int i = 0; i < 2000; ++i) c.file("TMANY/F" + std::to_string(i), "x");
    std::uint32_t began = clock_ms();
    run(keys({{bios_key::down}, to(bios_key::f2, "D:\\"), {any_key}}));
    std::uint32_t took = clock_ms() - began;
    EXPECT_EQ(tree_names(d / "TMANY").size(), 2000u);
    EXPECT_LE(polls, static_cast<int>(took / walk_poll_ms) + 30) << took << " ms";
}

// The keyboard is looked at by the clock: once the walk's poll time has
// gone by after the Esc, the walk stops after the file in hand.
TEST_F(Trees, EscStopsAfterTheCurrentFile) {
    c.file("TRIO/A1.TXT", "1");
    c.file("TRIO/A2.TXT", "2");
    c.file("TRIO/A3.TXT", "3");
    watch.at_link = 2;
    watch.step = [&] {
        keys_now->pressed.push_back(bios_key::esc);
        for (std::uint32_t t0 = clock_ms(); clock_ms() - t0 <= walk_poll_ms;) std::this_thread::yield();
    };
    run(keys({{bios_key::down}, to(bios_key::f2, "D:\\"), {any_key}}));
    EXPECT_EQ(tree_names(d / "TRIO"), (std::vector<std::string>{"A1.TXT", "A2.TXT"}));
    EXPECT_EQ(read(d / "TRIO/A2.TXT"), "2");
    EXPECT_TRUE(shown("Остановлено: сделанное цело"));
}

}  // namespace
}  // namespace bp::test

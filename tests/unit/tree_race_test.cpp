// A hostile local user against the tree walks: a directory of the tree
// swapped for a link to a directory outside every drive, at the exact step
// of each walk (F5, F3 on one file system, F3 across file systems, F2) and
// by free-running swap loops. Nothing outside the tree may be read, moved
// or deleted, whatever the timing.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "host/walks/dos_tree_testing.h"
#include "shell/main_loop.h"
#include "shell_run.h"
#include "temp_drive.h"

namespace bp::test {
namespace {

namespace fs = std::filesystem;

constexpr int subs = 4, files_each = 60;

std::string content(const char* whose, int k, int n) {
    return std::string(whose) + " " + std::to_string(k) + " " + std::to_string(n);
}

std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct route {
    const char* name;
    std::uint16_t fkey;
    const char* dest;  // none for a delete
    const char* step;  // the step of each file that the exact swap comes at
};

// D: shares C:'s file system, E: is a tmpfs of its own.
const route routes[] = {
    {"F5", bios_key::f5, nullptr, "remove"},
    {"F3 on one file system", bios_key::f3, "D:\\", "copy"},
    {"F3 across file systems", bios_key::f3, "E:\\", "copy"},
    {"F2", bios_key::f2, "D:\\", "copy"},
};

const std::uint16_t yes = key_char('y'), any_key = bios_key::f1;

// C:\T holds SUB0..SUB3 of 60 files each and LNK0..LNK3, links to
// precious/0..3 outside every drive, which hold files of the same names.
class TreeRace : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(use_own_interpreter()) << "run through ctest";
        if (!e.on_own_fs()) GTEST_SKIP() << "SKIPPED: no tmpfs of its own (needs root)";
        for (int k = 0; k < subs; ++k)
            for (int n = 0; n < files_each; ++n)
                precious.file(std::to_string(k) + "/f" + std::to_string(n) + ".txt", content("precious", k, n));
        mount_drives({&c, &d, &e}, c.path());
    }
    void TearDown() override { set_tree_step_hook(nullptr); }

    void make_tree() {
        for (const temp_dir* t : {&c, &d, &e})
            for (const auto& entry : fs::directory_iterator(t->path())) fs::remove_all(entry.path());
        for (int k = 0; k < subs; ++k) {
            for (int n = 0; n < files_each; ++n)
                c.file("T/SUB" + std::to_string(k) + "/f" + std::to_string(n) + ".txt", content("tree", k, n));
            ::symlink((precious / std::to_string(k)).c_str(), (c / ("T/LNK" + std::to_string(k))).c_str());
        }
    }

    void run(const route& r) {
        std::vector<std::uint16_t> k;
        if (r.dest) k = keys({{r.fkey}, key_text(r.dest), {bios_key::enter, any_key}});
        else k = {r.fkey, yes, yes, any_key};
        run_with_keys([] { bp::main(); }, k);
    }

    // Outside files missing or changed, and copies of them anywhere on the drives.
    int touched_outside() const {
        int touched = 0;
        for (int k = 0; k < subs; ++k)
            for (int n = 0; n < files_each; ++n)
                touched += read(precious / (std::to_string(k) + "/f" + std::to_string(n) + ".txt")) !=
                           content("precious", k, n);
        for (const temp_dir* t : {&c, &d, &e})
            for (auto it = fs::recursive_directory_iterator(t->path()); it != fs::recursive_directory_iterator(); ++it)
                if (it->is_regular_file() && !it->is_symlink() && read(it->path()).rfind("precious", 0) == 0) ++touched;
        return touched;
    }

    // The swap of a hostile user: T/SUBk becomes a link to precious/k.
    void swap_for_link(int k) {
        const std::string sub = c / ("T/SUB" + std::to_string(k));
        ASSERT_EQ(::rename(sub.c_str(), (sub + ".real").c_str()), 0);
        ASSERT_EQ(::symlink((precious / std::to_string(k)).c_str(), sub.c_str()), 0);
    }

    temp_dir c, d, precious;
    temp_dir e{std::size_t(32) << 20};
};

// The swap comes just before the walk's first step on a file of SUB0 (its
// removal or its copy), and just before it enters SUB1 (the second time:
// the count enters it first).
TEST_F(TreeRace, ASwapAtTheExactStepTouchesNothingOutside) {
    for (const route& r : routes) {
        for (bool at_entry : {false, true}) {
            SCOPED_TRACE(std::string(r.name) + (at_entry ? ", SUB1 swapped as it is entered" : ", SUB0 swapped at f0.txt"));
            make_tree();
            int seen = 0;
            bool swapped = false;
            set_tree_step_hook([&](const char* what, const std::string& host) {
                if (swapped) return;
                bool now = at_entry ? std::string(what) == "enter" && host == "SUB1" && ++seen == 2
                                    : std::string(what) == r.step && host == "f0.txt";
                if (!now) return;
                swapped = true;
                swap_for_link(at_entry ? 1 : 0);
            });
            run(r);
            set_tree_step_hook(nullptr);
            EXPECT_TRUE(swapped) << "the walk never took that step";
            EXPECT_EQ(touched_outside(), 0);
            // The files of the swapped directory went with the walk, from
            // where they are now.
            if (!at_entry && r.dest) {
                const std::string to = std::string(r.dest[0] == 'D' ? d.path() : e.path()) + "/T/SUB0";
                EXPECT_EQ(read(to + "/f1.txt"), content("tree", 0, 1));
            }
        }
    }
}

// At the same step SUB1 is swapped for a directory from outside the tree
// (precious/1 renamed into its place): the walk goes into no directory it
// did not read, so none of precious's files is deleted, moved or copied.
TEST_F(TreeRace, ADirectorySwappedInIsNotEntered) {
    const std::string sub = c / "T/SUB1", other = precious / "1";
    for (const route& r : routes) {
        SCOPED_TRACE(r.name);
        make_tree();
        int seen = 0;
        bool swapped = false;
        set_tree_step_hook([&](const char* what, const std::string& host) {
            if (swapped || std::string(what) != "enter" || host != "SUB1" || ++seen != 2) return;
            swapped = ::rename(sub.c_str(), (sub + ".real").c_str()) == 0 && ::rename(other.c_str(), sub.c_str()) == 0;
        });
        run(r);
        set_tree_step_hook(nullptr);
        EXPECT_TRUE(swapped) << "the walk never took that step";
        // Left where the swap put it; back to where it was for the count.
        EXPECT_TRUE(fs::exists(sub));
        ::rename(sub.c_str(), other.c_str());
        EXPECT_EQ(touched_outside(), 0);
    }
}

// Four loops exchange T/SUBk and T/LNKk as fast as they can while each
// walk runs, 20 times a route.
TEST_F(TreeRace, FreeRunningSwapLoopsTouchNothingOutside) {
    for (const route& r : routes) {
        SCOPED_TRACE(r.name);
        int touched = 0, swaps = 0;
        for (int i = 0; i < 20; ++i) {
            make_tree();
            std::atomic<bool> stop{false};
            std::atomic<int> done{0};
            std::vector<std::thread> loops;
            for (int k = 0; k < subs; ++k)
                loops.emplace_back([&, k] {
                    const std::string a = c / ("T/SUB" + std::to_string(k)), b = c / ("T/LNK" + std::to_string(k));
                    while (!stop)
                        if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) ++done;
                });
            // The loops are running before the walk begins.
            while (done < subs) std::this_thread::yield();
            run(r);
            stop = true;
            for (auto& t : loops) t.join();
            swaps += done;
            touched += touched_outside();
        }
        EXPECT_EQ(touched, 0);
        RecordProperty(std::string(r.name) + " swaps", swaps);
    }
}

// The cursor entry itself a link to a directory outside every drive: F2
// copies the link, F3 to another file system moves the link, and the
// directory it points at is neither copied nor emptied.
TEST_F(TreeRace, ALinkChosenAsTheEntryGoesAsALink) {
    ::symlink((precious / "0").c_str(), (c / "HOMELINK").c_str());
    auto run_keys = [&](std::uint16_t fkey, const char* dest) {
        run_with_keys([] { bp::main(); }, keys({{fkey}, key_text(dest), {bios_key::enter, any_key}}));
    };
    run_keys(bios_key::f2, "D:\\");
    EXPECT_EQ(fs::read_symlink(d / "HOMELINK"), precious / "0");
    EXPECT_TRUE(fs::is_symlink(c / "HOMELINK"));
    run_keys(bios_key::f3, "E:\\");
    EXPECT_EQ(fs::read_symlink(e / "HOMELINK"), precious / "0");
    EXPECT_FALSE(fs::exists(fs::symlink_status(c / "HOMELINK")));
    EXPECT_EQ(touched_outside(), 0);
}

}  // namespace
}  // namespace bp::test

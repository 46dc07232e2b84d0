// Copy and move of one host file against interference at the exact step:
// another program making the destination, changing the source, or the copy
// being killed. Nothing may be lost, replaced or left half-written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "host/file_copy.h"
#include "in_language.h"
#include "temp_drive.h"

namespace bp::test {
namespace {


// Runs an action at one of the copy's points.
struct at_step : copy_watch {
    std::function<void()> on_data, on_link, on_source;
    void copied(long long, long long) override { fire(on_data); }
    void before_link() override { fire(on_link); }
    void before_source_check() override { fire(on_source); }
    static void fire(std::function<void()>& f) {
        if (f) std::exchange(f, nullptr)();
    }
};

bool no_temps(const temp_dir& d) { return d.no_copy_temps(); }

struct race_case {
    const char* name;
    bool named_temp;
    bool during_data;  // else just before the copy gets its name
};

class DestinationRace : public ::testing::TestWithParam<race_case> {};

// Another program makes the destination while the copy runs: its file
// stays as it made it, the copy fails and says so, and no temporary stays.
TEST_P(DestinationRace, TheOtherFileIsKept) {
    temp_dir d;
    d.file("src.txt", "source");
    at_step watch;
    auto intrude = [&] { d.file("dest.txt", "theirs"); };
    (GetParam().during_data ? watch.on_data : watch.on_link) = intrude;
    copy_options o;
    o.named_temp = GetParam().named_temp;
    o.watch = &watch;
    std::string error;
    EXPECT_FALSE(copy_host_file(d / "src.txt", d / "dest.txt", error, o));
    EXPECT_EQ(error, "File exists");
    EXPECT_EQ(d.read("dest.txt"), "theirs");
    EXPECT_EQ(d.read("src.txt"), "source");
    EXPECT_EQ(d.names(), (std::vector<std::string>{"dest.txt", "src.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Copy, DestinationRace,
                         ::testing::Values(race_case{"UnnamedBeforeLink", false, false},
                                           race_case{"UnnamedDuringData", false, true},
                                           race_case{"NamedBeforeLink", true, false},
                                           race_case{"NamedDuringData", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CopyHostFile, KeepsContentModeAndTime) {
    temp_dir d;
    d.file("src.txt", std::string(100000, 'q'), local_time(2001, 2, 3, 4, 5, 6));
    ::chmod((d / "src.txt").c_str(), 0640);
    for (bool named : {false, true}) {
        std::string dest = d / (named ? "named.txt" : "unnamed.txt"), error;
        copy_options o;
        o.named_temp = named;
        ASSERT_TRUE(copy_host_file(d / "src.txt", dest, error, o)) << error;
        struct stat st{};
        ::stat(dest.c_str(), &st);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
        EXPECT_EQ(st.st_mtime, local_time(2001, 2, 3, 4, 5, 6));
        EXPECT_EQ(d.read(dest.substr(d.path().size() + 1)), std::string(100000, 'q'));
    }
    EXPECT_TRUE(no_temps(d));
}

TEST(CopyHostFile, RefusesWhatIsNoRegularFile) {
    test::in_language english(language::english);
    temp_dir d;
    ASSERT_EQ(::mkfifo((d / "fifo").c_str(), 0644), 0);
    std::string error;
    // A FIFO with no writer: the copy must not wait for one.
    EXPECT_FALSE(copy_host_file(d / "fifo", d / "copy", error));
    EXPECT_EQ(error, "not a regular file");
    EXPECT_FALSE(copy_host_file("/dev/null", d / "copy", error));
    EXPECT_FALSE(d.exists("copy"));
}

// Moves across file systems: the destination is a small tmpfs of its own.
class CrossMove : public ::testing::Test {
protected:
    void SetUp() override {
        struct stat a{}, b{};
        ::stat(src.path().c_str(), &a);
        ::stat(dest.path().c_str(), &b);
        if (a.st_dev == b.st_dev) GTEST_SKIP() << "needs a second file system (tmpfs, as root)";
        src.file("f.txt", "copied version");
    }
    temp_dir src;
    temp_dir dest{std::size_t(64) << 20};
};

TEST_F(CrossMove, MovesWholeAndRemovesTheSource) {
    std::string error;
    EXPECT_EQ(move_host_file(src / "f.txt", dest / "f.txt", error), move_outcome::moved) << error;
    EXPECT_EQ(dest.read("f.txt"), "copied version");
    EXPECT_FALSE(src.exists("f.txt"));
}

// The source changes between the copy and its removal: both stay.
TEST_F(CrossMove, ASourceReplacedOrRemovedMeanwhileIsNeverLost) {
    struct interference {
        const char* what;
        std::function<void(const temp_dir&)> act;
        const char* source_after;  // nullptr: no source any more
    };
    const interference cases[] = {
        {"replaced",
         [](const temp_dir& s) {
             s.file("new.txt", "newer");
             ::rename((s / "new.txt").c_str(), (s / "f.txt").c_str());
         },
         "newer"},
        {"rewritten", [](const temp_dir& s) { s.file("f.txt", "rewritten in place"); }, "rewritten in place"},
        {"removed", [](const temp_dir& s) { ::unlink((s / "f.txt").c_str()); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        src.file("f.txt", "copied version");
        ::unlink((dest / "f.txt").c_str());
        at_step watch;
        watch.on_source = [&] { c.act(src); };
        copy_options o;
        o.watch = &watch;
        std::string error;
        EXPECT_EQ(move_host_file(src / "f.txt", dest / "f.txt", error, o), move_outcome::source_kept);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(dest.read("f.txt"), "copied version");
        if (c.source_after) EXPECT_EQ(src.read("f.txt"), c.source_after);
        else EXPECT_FALSE(src.exists("f.txt"));
    }
}

// A copy killed outright: an unnamed copy leaves nothing; a named one
// leaves its temporary file, which the next copy into that place removes.
TEST(CopyHostFile, KilledMidCopyLeavesNoPartialFile) {
    temp_dir d;
    d.dir("out");
    d.file("big.dat", std::string(std::size_t(40) << 20, 'b'));
    for (bool named : {false, true}) {
        SCOPED_TRACE(named ? "named" : "unnamed");
        pid_t pid = ::fork();
        if (pid == 0) {
            at_step watch;
            watch.on_data = [] { ::kill(::getpid(), SIGKILL); };
            copy_options o;
            o.named_temp = named;
            o.watch = &watch;
            std::string error;
            copy_host_file(d / "big.dat", d / "out/big.dat", error, o);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_FALSE(d.exists("out/big.dat"));
        EXPECT_EQ(d.no_copy_temps("out"), !named);
    }
    std::string error;
    d.file("small.txt", "s");
    copy_options o;
    o.named_temp = true;
    ASSERT_TRUE(copy_host_file(d / "small.txt", d / "out/small.txt", error, o)) << error;
    EXPECT_EQ(d.names("out"), std::vector<std::string>{"small.txt"});
}

}  // namespace
}  // namespace bp::test

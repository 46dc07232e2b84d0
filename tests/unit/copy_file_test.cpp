// Copy and move of one host file against interference at the exact step:
// another program making the destination, changing the source, or the copy
// being killed. Nothing may be lost, replaced or left half-written.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "host/files/file_copy.h"
#include "host/files/file_copy_testing.h"
#include "host/files/file_copy_testing.h"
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
    named_temp_copies named(GetParam().named_temp);
    copy_options o;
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
        named_temp_copies force(named);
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

// A link goes as a link, in a copy and in a move across file systems: the
// new entry is a link to the same target, with the link's time, and what
// it points at is neither read nor touched.
TEST_F(CrossMove, ALinkGoesAsALink) {
    src.file("target.txt", "the target");
    ASSERT_EQ(::symlink("target.txt", (src / "link").c_str()), 0);
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (src / "link").c_str(), old, AT_SYMLINK_NOFOLLOW), 0);
    auto expect_link = [&](const std::string& path) {
        struct stat st{};
        ASSERT_EQ(::lstat(path.c_str(), &st), 0) << path;
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << path << " is no link";
        EXPECT_EQ(st.st_mtim.tv_sec, 1000000000) << path;
        char target[64] = {};
        EXPECT_EQ(::readlink(path.c_str(), target, sizeof target - 1), 10);
        EXPECT_STREQ(target, "target.txt");
    };
    std::string error;
    EXPECT_TRUE(copy_host_file(src / "link", dest / "copied", error)) << error;
    expect_link(dest / "copied");
    EXPECT_FALSE(copy_host_file(src / "link", dest / "copied", error)) << "a link replaced an entry";
    expect_link(dest / "copied");
    EXPECT_EQ(move_host_file(src / "link", dest / "moved", error), move_outcome::moved) << error;
    expect_link(dest / "moved");
    struct stat st{};
    EXPECT_NE(::lstat((src / "link").c_str(), &st), 0) << "the moved link stays at its source";
    EXPECT_EQ(src.read("target.txt"), "the target");
    EXPECT_EQ(dest.names(), (std::vector<std::string>{"copied", "moved"}));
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

// Changes of the source made while its bytes are read, as another program
// makes them: each leaves the size or the times different from what the
// copy saw before its first byte.
struct source_change {
    const char* what;
    std::function<void(const std::string&)> act;
    const char* content_after;
};

// Writes text into the file opened in mode ("r+" at its start, "a" at its end).
void write_into(const std::string& f, const char* mode, const char* text) {
    FILE* out = std::fopen(f.c_str(), mode);
    std::fputs(text, out);
    std::fclose(out);
}

const source_change changes_while_read[] = {
    {"rewritten in place, same size", [](const std::string& f) { write_into(f, "r+", "COPIED"); }, "COPIED version"},
    {"appended", [](const std::string& f) { write_into(f, "a", " and more"); }, "copied version and more"},
    {"touched", [](const std::string& f) { ::utimensat(AT_FDCWD, f.c_str(), nullptr, 0); }, "copied version"},
    {"mode changed",
     [](const std::string& f) {
         // Past the clock's tick, so that the change time can differ.
         ::usleep(20000);
         ::chmod(f.c_str(), 0600);
     },
     "copied version"},
};

// The source as the tests make it: times long past, so that a write now
// shows in them.
void old_source(const temp_dir& d) {
    d.file("f.txt", "copied version", local_time(2001, 2, 3, 4, 5, 6));
    ::chmod((d / "f.txt").c_str(), 0644);
}

// A copy whose source changed while it was read fails and names nothing,
// whether it is written unnamed or under a temporary name.
TEST(CopyHostFile, ASourceChangedWhileReadGivesNoCopy) {
    test::in_language english(language::english);  // the refusal checked below is the English one
    temp_dir d;
    for (const auto& c : changes_while_read) {
        for (bool named : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (named ? ", named" : ", unnamed"));
            old_source(d);
            ::unlink((d / "copy.txt").c_str());
            at_step watch;
            watch.on_data = [&] { c.act(d / "f.txt"); };
            copy_options o;
            named_temp_copies force(named);
            o.watch = &watch;
            std::string error;
            EXPECT_FALSE(copy_host_file(d / "f.txt", d / "copy.txt", error, o));
            EXPECT_EQ(error, "the source changed while it was copied");
            EXPECT_EQ(d.names(), std::vector<std::string>{"f.txt"});
            EXPECT_EQ(d.read("f.txt"), c.content_after);
        }
    }
}

// A move whose source changes while it is read, or after it was read and
// before it is removed: the source always stays, as the other program left
// it, and the move fails.
TEST_F(CrossMove, ASourceChangedSinceTheFirstByteIsNeverRemoved) {
    for (bool during_data : {true, false}) {
        for (const auto& c : changes_while_read) {
            SCOPED_TRACE(std::string(c.what) + (during_data ? ", while read" : ", before the removal"));
            old_source(src);
            ::unlink((dest / "f.txt").c_str());
            at_step watch;
            (during_data ? watch.on_data : watch.on_source) = [&] { c.act(src / "f.txt"); };
            copy_options o;
            o.watch = &watch;
            std::string error;
            move_outcome got = move_host_file(src / "f.txt", dest / "f.txt", error, o);
            EXPECT_EQ(got, during_data ? move_outcome::not_copied : move_outcome::source_kept);
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(src.read("f.txt"), c.content_after);
            // A copy of the state before stays beside it; a copy of a
            // moving source is not made at all.
            if (during_data) EXPECT_FALSE(dest.exists("f.txt"));
            else EXPECT_EQ(dest.read("f.txt"), "copied version");
            EXPECT_TRUE(no_temps(dest));
        }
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
            named_temp_copies force(named);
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
    named_temp_copies force;
    ASSERT_TRUE(copy_host_file(d / "small.txt", d / "out/small.txt", error)) << error;
    EXPECT_EQ(d.names("out"), std::vector<std::string>{"small.txt"});
}

// The clean-up of temporaries where the file system holds no unnamed file:
// it removes what a killed copy left and nothing else, not a name that only
// starts alike, not another user's, not a live copy's.
TEST(CopyHostFile, TheCleanUpRemovesOnlyWhatADeadCopyLeft) {
    temp_dir d;
    d.dir("out");
    d.file("big.dat", std::string(std::size_t(8) << 20, 'b'));
    named_temp_copies force;
    copy_options named;
    // A copy killed outright, and one that is still writing.
    auto copy_in_child = [&](const char* to, std::function<void()> at_data) {
        pid_t pid = ::fork();
        if (pid == 0) {
            at_step watch;
            watch.on_data = at_data;
            copy_options o = named;
            o.watch = &watch;
            std::string error;
            ::_exit(copy_host_file(d / "big.dat", d / to, error, o) ? 0 : 1);
        }
        return pid;
    };
    pid_t dead = copy_in_child("out/dead.dat", [] { ::kill(::getpid(), SIGKILL); });
    int status = 0;
    ASSERT_EQ(::waitpid(dead, &status, 0), dead);
    auto temps = [&] {
        std::vector<std::string> out;
        for (const auto& n : d.names("out"))
            if (n.rfind(".bpcopy-", 0) == 0) out.push_back(n);
        return out;
    };
    std::vector<std::string> dead_temp = temps();
    ASSERT_EQ(dead_temp.size(), 1u);
    int go[2], ready[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(ready), 0);
    pid_t live = copy_in_child("out/live.dat", [&] {
        char c = 'r';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(go[0], &c, 1);
    });
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    std::vector<std::string> live_temp;
    for (const auto& n : temps())
        if (n != dead_temp[0]) live_temp.push_back(n);
    ASSERT_EQ(live_temp.size(), 1u);

    const std::string theirs = ".bpcopy-77777-AbC123";
    const std::vector<std::string> kept_names = {".bpcopy-99999-thesis.docx", ".bpcopy-12345", theirs,
                                                 ".bpcopy-0123-AbC123", ".bpcopy-1-AbC1234"};
    for (const auto& n : kept_names) d.file("out/" + n, "user data");
    ASSERT_EQ(::chown((d / ("out/" + theirs)).c_str(), 65534, 65534), 0);

    d.file("small.txt", "s");
    std::string error;
    ASSERT_TRUE(copy_host_file(d / "small.txt", d / "out/small.txt", error, named)) << error;

    EXPECT_FALSE(d.exists("out/" + dead_temp[0])) << "a dead copy's temporary stays";
    EXPECT_TRUE(d.exists("out/" + live_temp[0])) << "a live copy's temporary went";
    for (const auto& n : kept_names) EXPECT_EQ(d.read("out/" + n), "user data") << n;
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    ASSERT_EQ(::waitpid(live, &status, 0), live);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the live copy did not finish";
    EXPECT_EQ(d.read("out/live.dat"), d.read("big.dat"));
    for (int fd : {go[0], go[1], ready[0], ready[1]}) ::close(fd);
}

}  // namespace
}  // namespace bp::test

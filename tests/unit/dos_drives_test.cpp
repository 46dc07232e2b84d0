// Drives and current directories: the drive table, the start directory,
// chdir and getcurdir within the DOS limits, and the state a child hands back.
#include <sys/statvfs.h>

#include "dos_fixture.h"
#include "host/dos/machine_state.h"

namespace bp::test {
namespace {

using dosfs::state_word;

TEST(DosSetup, RefusesABadDriveTableWithAMessage) {
    temp_dir t;
    t.file("plain");
    const std::string bad[] = {
        "C",  "1=" + t.path(),  "C=relative/dir", "C=" + t.path() + "/missing",
        "C=" + t.path() + "/plain", "C=" + t.path() + ";c=" + t.path(), "CC=" + t.path(), ";;",
    };
    for (const std::string& text : bad) {
        std::string error;
        EXPECT_FALSE(dos_setup(text, t.path(), error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    std::string error;
    EXPECT_FALSE(dos_setup("C=" + t.path(), t.path() + "/missing", error));
    EXPECT_FALSE(error.empty());
}

TEST(DosSetup, AnEmptyTableIsTheWholeHostAsC) {
    temp_dir t;
    t.dir("x");
    std::string error;
    ASSERT_TRUE(dos_setup("", (t / "x"), error)) << error;
    EXPECT_EQ(getdisk(), 2);
    std::string host;
    ASSERT_TRUE(dos_host_path("C:\\", host));
    EXPECT_EQ(host, "/");
    EXPECT_EQ(dos_host_cwd(), (t / "x"));
}

TEST(DosSetup, StartsInTheLaunchDirectoryOnTheDriveThatHoldsItBest) {
    temp_dir t;
    t.dir("outer/inner dir/deep");
    t.dir("elsewhere");
    std::string error;
    // Both C: and D: hold it; the longer root wins.
    ASSERT_TRUE(dos_setup("C=" + t.path() + ";D=" + (t / "outer") + ";", (t / "outer/inner dir/deep"),
                          error))
        << error;
    EXPECT_EQ(getdisk(), 3);
    EXPECT_EQ(cwd_of(), "INNERD~1\\DEEP");
    EXPECT_EQ(cwd_of(3), "");  // C: stays at its root
    EXPECT_EQ(dos_host_cwd(), (t / "outer/inner dir/deep"));

    // Outside every drive: a drive of its own, the first free letter from C.
    ASSERT_TRUE(dos_setup("C=" + (t / "outer"), (t / "elsewhere"), error)) << error;
    EXPECT_EQ(getdisk(), 3);
    EXPECT_EQ(cwd_of(), "");
    EXPECT_EQ(dos_host_cwd(), (t / "elsewhere"));
    ASSERT_TRUE(dos_setup("D=" + (t / "outer"), (t / "elsewhere"), error)) << error;
    EXPECT_EQ(getdisk(), 2);
}

// Directories of 8-character names: six of them give a DOS path of 53
// characters, a seventh of six more gives 60, one of seven more gives 61.
struct DeepTree : ::testing::Test {
    temp_dir t;
    std::string six = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF";
    void SetUp() override {
        t.dir(six + "/GGGGGG");
        t.dir(six + "/HHHHHHH");
    }
};

TEST_F(DeepTree, ADirectoryPast63CharactersCannotBeMadeCurrent) {
    mount(t);
    std::string dos = "\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF";
    ASSERT_EQ(chdir((dos + "\\GGGGGG").c_str()), 0);
    EXPECT_EQ(cwd_of().size(), 60u);
    EXPECT_EQ(chdir("..\\HHHHHHH"), -1);
    EXPECT_EQ(errno, ENOPATH_DOS);
    EXPECT_EQ(cwd_of(), dos.substr(1) + "\\GGGGGG");
    // Yet the long directory can still be reached by name.
    std::string host;
    ASSERT_TRUE(dos_host_path("..\\HHHHHHH", host));
    EXPECT_EQ(host, (t / six + "/HHHHHHH"));
}

TEST_F(DeepTree, ALaunchDirectoryPastTheLimitBecomesADriveOfItsOwn) {
    std::string error;
    ASSERT_TRUE(dos_setup("C=" + t.path(), (t / six + "/HHHHHHH"), error)) << error;
    EXPECT_EQ(getdisk(), 3);
    EXPECT_EQ(cwd_of(), "");
    ASSERT_TRUE(dos_setup("C=" + t.path(), (t / six + "/GGGGGG"), error)) << error;
    EXPECT_EQ(getdisk(), 2);
    EXPECT_EQ(cwd_of().size(), 60u);
}

TEST(DosChdir, WalksLikeDosAndNeverClimbsAboveARoot) {
    temp_dir c, d;
    c.dir("one/two");
    c.file("one/file.txt");
    d.dir("data/Отчёты");
    std::string error;
    ASSERT_TRUE(dos_setup("C=" + c.path() + ";D=" + d.path(), c.path(), error)) << error;
    struct row {
        const char* path;
        int rc;
        const char* cwd;  // C:'s directory after the call
    } rows[] = {
        {"one", 0, "ONE"},          {"TWO", 0, "ONE\\TWO"},   {"..", 0, "ONE"},
        {"..\\..\\..\\..", 0, ""},  {"..", 0, ""},            {"/one/two/../two", 0, "ONE\\TWO"},
        {"\\", 0, ""},              {".\\one\\.", 0, "ONE"},  {"file.txt", -1, "ONE"},
        {"missing", -1, "ONE"},     {"C:\\ONE\\TWO\\", 0, "ONE\\TWO"}, {"", -1, "ONE\\TWO"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(chdir(r.path), r.rc) << r.path;
        if (r.rc) {
            EXPECT_EQ(errno, ENOPATH_DOS) << r.path;
        }
        EXPECT_EQ(cwd_of(), r.cwd) << r.path;
    }
    // A drive letter changes that drive's directory, not the current drive.
    ASSERT_EQ(chdir("D:\\DATA\\отчёты"_866), 0);
    EXPECT_EQ(getdisk(), 2);
    EXPECT_EQ(cwd_of(4), "DATA\\ОТЧЁТЫ");
    EXPECT_EQ(cwd_of(0), "ONE\\TWO");
    EXPECT_EQ(chdir("Q:\\"), -1);
    EXPECT_EQ(errno, ENODEV_DOS);

    EXPECT_EQ(setdisk(3), 26);
    EXPECT_EQ(getdisk(), 3);
    EXPECT_EQ(cwd_of(), "DATA\\ОТЧЁТЫ");
    EXPECT_EQ(dos_host_cwd(), (d / "data/Отчёты"));
    setdisk(7);  // no such drive: ignored
    EXPECT_EQ(getdisk(), 3);

    char dir[64] = "untouched";
    EXPECT_EQ(getcurdir(8, dir), -1);
    EXPECT_EQ(errno, ENODEV_DOS);
    EXPECT_EQ(getcurdir(27, dir), -1);
}

TEST(DosGetcurdir, ARemovedCurrentDirectoryFallsBackToItsNearestParent) {
    temp_dir t;
    t.dir("keep/gone/deeper");
    mount(t);
    ASSERT_EQ(chdir("keep\\gone\\deeper"), 0);
    std::filesystem::remove_all((t / "keep/gone"));
    char dir[64] = "";
    EXPECT_EQ(getcurdir(0, dir), -1);
    EXPECT_EQ(errno, ENOPATH_DOS);
    EXPECT_EQ(getcurdir(0, dir), 0);
    EXPECT_STREQ(dir, "KEEP");
    EXPECT_EQ(dos_host_cwd(), (t / "keep"));
    EXPECT_EQ(names_of(search_all("*.*", 0x34)), (std::vector<std::string>{".", ".."}));
}

TEST(DosState, SavesAndLoadsDrivesAndDirectories) {
    temp_dir c, d;
    c.dir("with space/and%percent");
    d.dir("sub");
    std::string error;
    ASSERT_TRUE(dos_setup("C=" + c.path() + ";D=" + d.path(), c.path(), error)) << error;
    ASSERT_EQ(chdir("WITHSP~1\\AND%PE~1"), 0);
    ASSERT_EQ(chdir("D:SUB"), 0);
    setdisk(3);
    std::string saved = dos_state_save();

    ASSERT_TRUE(dos_setup("E=" + c.path(), c.path(), error)) << error;
    EXPECT_EQ(getdisk(), 4);
    ASSERT_TRUE(dos_state_load(saved)) << saved;
    EXPECT_EQ(getdisk(), 3);
    EXPECT_EQ(cwd_of(3), "WITHSP~1\\AND%PE~1");
    EXPECT_EQ(cwd_of(4), "SUB");
    EXPECT_EQ(dos_host_cwd(), (d / "sub"));
    EXPECT_EQ(dos_state_save(), saved);

    // A damaged text changes nothing.
    for (const std::string& bad : {std::string(), std::string("garbage\n"), saved + "drive Q\n",
                                   saved.substr(0, saved.find("drive")),
                                   std::string("bluepanel-dos 1\ncurrent Z\n") + saved.substr(saved.find("drive"))}) {
        EXPECT_FALSE(dos_state_load(bad)) << bad;
        EXPECT_EQ(dos_state_save(), saved);
    }
}

// A state text whose directories or bound names step elsewhere than one
// entry down ("..", "/", an empty or "." step, a NUL) is refused whole: the
// machine would otherwise act outside the entry or the drive it shows.
TEST(DosState, RefusesNamesThatStepOutOfTheirPlace) {
    temp_dir c;
    c.dir("sub");
    std::string error;
    ASSERT_TRUE(dos_setup("C=" + c.path(), c.path(), error)) << error;
    std::string head = "bluepanel-dos 2\ncurrent C\n", drive = "drive C " + state_word(c.path()) + " ";
    std::string dir = state_word(c.path());
    ASSERT_TRUE(dos_state_load(head + drive + "/sub\nbound " + dir + " X x 1 2\nalias " + dir + " x X~1\n"));
    std::string saved = dos_state_save();
    const std::string bad[] = {
        drive + "/..\n",
        drive + "/sub/..\n",
        drive + "/sub//x\n",
        drive + "/sub/\n",
        drive + "/./sub\n",
        drive + "sub\n",
        "drive C " + state_word(c.path() + "/../etc") + " /\n",
        drive + "/\nbound " + dir + " X ../x 1 2\n",
        drive + "/\nbound " + dir + " X a/b 1 2\n",
        drive + "/\nbound " + dir + " X .. 1 2\n",
        drive + "/\nbound " + dir + " X %00 1 2\n",
        drive + "/\nbound " + state_word(c.path() + "/../x") + " X x 1 2\n",
        drive + "/\nbound " + state_word(c.path() + "//x") + " X x 1 2\n",
        drive + "/\nalias " + dir + " ../x X~1\n",
        drive + "/\nalias " + dir + " / X~1\n",
    };
    for (const std::string& tail : bad) {
        EXPECT_FALSE(dos_state_load(head + tail)) << tail;
        EXPECT_EQ(dos_state_save(), saved);
    }
}

TEST(DosGetdfree, ClustersMultiplyToTheTrueSize) {
    temp_dir t;
    mount(t);
    struct statvfs vfs;
    ASSERT_EQ(::statvfs(t.path().c_str(), &vfs), 0);
    dfree df{};
    getdfree(0, &df);
    ASSERT_NE(df.df_sclus, 0xFFFF);
    std::uint64_t cluster = std::uint64_t{df.df_sclus} * df.df_bsec;
    std::uint64_t total = std::uint64_t{vfs.f_blocks} * vfs.f_frsize;
    std::uint64_t avail = std::uint64_t{vfs.f_bavail} * vfs.f_frsize;
    EXPECT_LE(df.df_total * cluster, total);
    EXPECT_GT(df.df_total * cluster + cluster, total);
    // Free space moves while the test runs; a few clusters of slack.
    EXPECT_LE(df.df_avail * cluster, avail + 4 * cluster);
    EXPECT_GE(df.df_avail * cluster + 4 * cluster, avail);
    EXPECT_GE(df.df_bsec, 512);

    getdfree(3 + 1, &df);  // drive D: is not there
    EXPECT_EQ(df.df_sclus, 0xFFFF);
}

}  // namespace
}  // namespace bp::test

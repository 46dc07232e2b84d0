// Drives and current directories: the drive table, the start directory,
// chdir and getcurdir within the DOS limits, and the state a child hands back.
#include <sys/statvfs.h>

#include "dos_fixture.h"

namespace bp::test {
namespace {

TEST(dos_setup, refuses_a_bad_drive_table_with_a_message) {
    temp_tree t;
    t.file("plain");
    const std::string bad[] = {
        "C",  "1=" + t.root,  "C=relative/dir", "C=" + t.root + "/missing",
        "C=" + t.root + "/plain", "C=" + t.root + ";c=" + t.root, "CC=" + t.root, ";;",
    };
    for (const std::string& text : bad) {
        std::string error;
        EXPECT_FALSE(dos_setup(text, t.root, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    std::string error;
    EXPECT_FALSE(dos_setup("C=" + t.root, t.root + "/missing", error));
    EXPECT_FALSE(error.empty());
}

TEST(dos_setup, an_empty_table_is_the_whole_host_as_c) {
    temp_tree t;
    t.dir("x");
    std::string error;
    ASSERT_TRUE(dos_setup("", t.path("x"), error)) << error;
    EXPECT_EQ(getdisk(), 2);
    std::string host;
    ASSERT_TRUE(dos_host_path("C:\\", host));
    EXPECT_EQ(host, "/");
    EXPECT_EQ(dos_host_cwd(), t.path("x"));
}

TEST(dos_setup, starts_in_the_launch_directory_on_the_drive_that_holds_it_best) {
    temp_tree t;
    t.dir("outer/inner dir/deep");
    t.dir("elsewhere");
    std::string error;
    // Both C: and D: hold it; the longer root wins.
    ASSERT_TRUE(dos_setup("C=" + t.root + ";D=" + t.path("outer") + ";", t.path("outer/inner dir/deep"),
                          error))
        << error;
    EXPECT_EQ(getdisk(), 3);
    EXPECT_EQ(cwd_of(), "INNERD~1\\DEEP");
    EXPECT_EQ(cwd_of(3), "");  // C: stays at its root
    EXPECT_EQ(dos_host_cwd(), t.path("outer/inner dir/deep"));

    // Outside every drive: a drive of its own, the first free letter from C.
    ASSERT_TRUE(dos_setup("C=" + t.path("outer"), t.path("elsewhere"), error)) << error;
    EXPECT_EQ(getdisk(), 3);
    EXPECT_EQ(cwd_of(), "");
    EXPECT_EQ(dos_host_cwd(), t.path("elsewhere"));
    ASSERT_TRUE(dos_setup("D=" + t.path("outer"), t.path("elsewhere"), error)) << error;
    EXPECT_EQ(getdisk(), 2);
}

// Directories of 8-character names: six of them give a DOS path of 53
// characters, a seventh of six more gives 60, one of seven more gives 61.
struct deep_tree : ::testing::Test {
    temp_tree t;
    std::string six = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF";
    void SetUp() override {
        t.dir(six + "/GGGGGG");
        t.dir(six + "/HHHHHHH");
    }
};

TEST_F(deep_tree, a_directory_past_63_characters_cannot_be_made_current) {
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
    EXPECT_EQ(host, t.path(six + "/HHHHHHH"));
}

TEST_F(deep_tree, a_launch_directory_past_the_limit_becomes_a_drive_of_its_own) {
    std::string error;
    ASSERT_TRUE(dos_setup("C=" + t.root, t.path(six + "/HHHHHHH"), error)) << error;
    EXPECT_EQ(getdisk(), 3);
    EXPECT_EQ(cwd_of(), "");
    ASSERT_TRUE(dos_setup("C=" + t.root, t.path(six + "/GGGGGG"), error)) << error;
    EXPECT_EQ(getdisk(), 2);
    EXPECT_EQ(cwd_of().size(), 60u);
}

TEST(dos_chdir, walks_like_dos_and_never_climbs_above_a_root) {
    temp_tree c, d;
    c.dir("one/two");
    c.file("one/file.txt");
    d.dir("data/Отчёты");
    std::string error;
    ASSERT_TRUE(dos_setup("C=" + c.root + ";D=" + d.root, c.root, error)) << error;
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
    EXPECT_EQ(dos_host_cwd(), d.path("data/Отчёты"));
    setdisk(7);  // no such drive: ignored
    EXPECT_EQ(getdisk(), 3);

    char dir[64] = "untouched";
    EXPECT_EQ(getcurdir(8, dir), -1);
    EXPECT_EQ(errno, ENODEV_DOS);
    EXPECT_EQ(getcurdir(27, dir), -1);
}

TEST(dos_getcurdir, a_removed_current_directory_falls_back_to_its_nearest_parent) {
    temp_tree t;
    t.dir("keep/gone/deeper");
    mount(t);
    ASSERT_EQ(chdir("keep\\gone\\deeper"), 0);
    std::filesystem::remove_all(t.path("keep/gone"));
    char dir[64] = "";
    EXPECT_EQ(getcurdir(0, dir), -1);
    EXPECT_EQ(errno, ENOPATH_DOS);
    EXPECT_EQ(getcurdir(0, dir), 0);
    EXPECT_STREQ(dir, "KEEP");
    EXPECT_EQ(dos_host_cwd(), t.path("keep"));
    EXPECT_EQ(names_of(search_all("*.*", 0x34)), (std::vector<std::string>{".", ".."}));
}

TEST(dos_state, saves_and_loads_drives_and_directories) {
    temp_tree c, d;
    c.dir("with space/and%percent");
    d.dir("sub");
    std::string error;
    ASSERT_TRUE(dos_setup("C=" + c.root + ";D=" + d.root, c.root, error)) << error;
    ASSERT_EQ(chdir("WITHSP~1\\AND%PE~1"), 0);
    ASSERT_EQ(chdir("D:SUB"), 0);
    setdisk(3);
    std::string saved = dos_state_save();

    ASSERT_TRUE(dos_setup("E=" + c.root, c.root, error)) << error;
    EXPECT_EQ(getdisk(), 4);
    ASSERT_TRUE(dos_state_load(saved)) << saved;
    EXPECT_EQ(getdisk(), 3);
    EXPECT_EQ(cwd_of(3), "WITHSP~1\\AND%PE~1");
    EXPECT_EQ(cwd_of(4), "SUB");
    EXPECT_EQ(dos_host_cwd(), d.path("sub"));
    EXPECT_EQ(dos_state_save(), saved);

    // A damaged text changes nothing.
    for (const std::string& bad : {std::string(), std::string("garbage\n"), saved + "drive Q\n",
                                   saved.substr(0, saved.find("drive")),
                                   std::string("bluepanel-dos 1\ncurrent Z\n") + saved.substr(saved.find("drive"))}) {
        EXPECT_FALSE(dos_state_load(bad)) << bad;
        EXPECT_EQ(dos_state_save(), saved);
    }
}

TEST(dos_getdfree, clusters_multiply_to_the_true_size) {
    temp_tree t;
    mount(t);
    struct statvfs vfs;
    ASSERT_EQ(::statvfs(t.root.c_str(), &vfs), 0);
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

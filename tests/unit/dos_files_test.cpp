// File and directory services over real host directories: what they change
// on disk and the DOS error numbers of what they refuse.
#include <sys/stat.h>

#include "dos_fixture.h"
#include "host/drives/dos_file.h"

namespace bp::test {
namespace {

// Each test starts from new host directories as drives C: and D:. A name without a drive is looked
// up from the root of C:, because c.path() is also given as the starting directory.
class DosFiles : public ::testing::Test {
protected:
    temp_dir c, d;
    void SetUp() override {
        c.file("a.txt", "A");
        c.file("b.txt", "B");
        c.file("Mixed.Txt", "M");
        c.file("long name here.txt", "L");
        c.dir("sub");
        c.file("sub/inner.txt", "I");
        c.dir("empty");
        d.file("other.txt");
        std::string error;
        // A fatal failure here keeps the test body from running, so no test goes on with drives
        // that were not set up.
        ASSERT_TRUE(dos_setup("C=" + c.path() + ";D=" + d.path(), c.path(), error)) << error;
    }
};

// The rows share one tree and run in order. The refused ones come first and need a.txt still in
// place; then a.txt goes to sub\a.txt and comes back as New.Txt, and sub is renamed last because
// earlier rows use it.
TEST_F(DosFiles, RenameMovesWithinADriveAndNeverReplaces) {
    struct row {
        const char* from;
        const char* to;
        int rc, err;
        const char* gone;  // host names after a success
        const char* made;
    } rows[] = {
        {"a.txt", "b.txt", -1, EACCES_DOS, nullptr, nullptr},
        {"a.txt", "B.TXT", -1, EACCES_DOS, nullptr, nullptr},
        {"a.txt", "LONGNA~1.TXT", -1, EACCES_DOS, nullptr, nullptr},  // alias of an existing file
        {"a.txt", "D:\\a.txt", -1, ENOTSAM_DOS, nullptr, nullptr},
        {"D:other.txt", "C:\\x.txt", -1, ENOTSAM_DOS, nullptr, nullptr},
        {"nothing.txt", "x.txt", -1, ENOENT_DOS, nullptr, nullptr},
        {"a.txt", "nodir\\x.txt", -1, ENOPATH_DOS, nullptr, nullptr},
        {"a.txt", "bad?name", -1, EACCES_DOS, nullptr, nullptr},
        {"a.txt", "sub\\a.txt", 0, 0, "a.txt", "sub/a.txt"},
        {"sub\\a.txt", "..\\New.Txt", 0, 0, "sub/a.txt", "New.Txt"},
        {"mixed.txt", "MIXED.TXT", 0, 0, "Mixed.Txt", "MIXED.TXT"},  // a change of case only
        {"LONGNA~1.TXT", "short.txt", 0, 0, "long name here.txt", "short.txt"},
        {"empty", "sub\\moved", 0, 0, "empty", "sub/moved"},
        {"C:\\sub", "SUB2", 0, 0, "sub", "SUB2"},
    };
    for (const row& r : rows) {
        // Cleared so that a number left by the row before cannot pass for this one's.
        errno = 0;
        EXPECT_EQ(rename(r.from, r.to), r.rc) << r.from << " -> " << r.to;
        if (r.rc != 0) {
            EXPECT_EQ(errno, r.err) << r.from << " -> " << r.to;
        } else {
            // For the change of case only, both checks can hold together only on a host file
            // system that tells case apart.
            EXPECT_FALSE(c.exists(r.gone)) << r.gone;
            EXPECT_TRUE(c.exists(r.made)) << r.made;
        }
    }
    // The contents show what names alone cannot: b.txt survived two refused renames onto it, and
    // inner.txt went along with its directory.
    EXPECT_EQ(c.read("b.txt"), "B");
    EXPECT_EQ(c.read("New.Txt"), "A");
    EXPECT_EQ(c.read("SUB2/inner.txt"), "I");
}

TEST_F(DosFiles, UnlinkDeletesFilesOnlyAndRefusesReadOnlyOnes) {
    ::chmod((c / "b.txt").c_str(), 0444);
    // A POSIX host deletes a file of mode 0444 if its directory is writable, so this refusal has
    // to come from the service itself.
    EXPECT_EQ(unlink("b.txt"), -1);
    EXPECT_EQ(errno, EACCES_DOS);
    EXPECT_TRUE(c.exists("b.txt"));
    EXPECT_EQ(unlink("sub"), -1);
    EXPECT_EQ(errno, EACCES_DOS);
    // A missing last name gives ENOENT_DOS, a missing directory on the way to it ENOPATH_DOS.
    EXPECT_EQ(unlink("gone.txt"), -1);
    EXPECT_EQ(errno, ENOENT_DOS);
    EXPECT_EQ(unlink("nodir\\a.txt"), -1);
    EXPECT_EQ(errno, ENOPATH_DOS);
    EXPECT_EQ(unlink("A.TXT"), 0);
    EXPECT_FALSE(c.exists("a.txt"));
    EXPECT_EQ(unlink("sub\\INNER.TXT"), 0);
    EXPECT_FALSE(c.exists("sub/inner.txt"));
}

TEST_F(DosFiles, RmdirRemovesOnlyEmptyDirectories) {
    EXPECT_EQ(rmdir("sub"), -1);
    EXPECT_EQ(errno, EACCES_DOS);
    EXPECT_TRUE(c.exists("sub/inner.txt"));
    // A file given as a directory counts as a path not found, while a directory with entries is
    // access denied.
    EXPECT_EQ(rmdir("a.txt"), -1);
    EXPECT_EQ(errno, ENOPATH_DOS);
    EXPECT_EQ(rmdir("\\"), -1);
    EXPECT_EQ(rmdir("EMPTY"), 0);
    EXPECT_FALSE(c.exists("empty"));
}

TEST_F(DosFiles, MkdirMakesTheNameAsTyped) {
    EXPECT_EQ(mkdir("NewDir"), 0);
    EXPECT_TRUE(c.exists("NewDir"));
    EXPECT_EQ(mkdir("Папка"_866), 0);
    EXPECT_TRUE(c.exists("Папка"));
    EXPECT_EQ(mkdir("sub\\deeper"), 0);
    EXPECT_TRUE(c.exists("sub/deeper"));
    EXPECT_EQ(mkdir("D:\\onD"), 0);
    EXPECT_TRUE(d.exists("onD"));

    // NEWDIR is refused only because NewDir was made above: an existing name is matched in any
    // case.
    for (const char* bad : {"NEWDIR", "sub", "a*b", "x:y", "semi;colon", "pipe|", "", "nodir\\x", "trail ", " lead", "  "}) {
        errno = 0;
        EXPECT_EQ(mkdir(bad), -1) << bad;
        EXPECT_NE(errno, 0) << bad;
        EXPECT_LT(errno, 40) << bad;  // DOS numbers, not the host's
    }
    // The loop checks just the range of the number; here the exact one is pinned.
    EXPECT_EQ(mkdir("nodir\\x"), -1);
    EXPECT_EQ(errno, ENOPATH_DOS);
    EXPECT_EQ(fopen("made.txt ", "wb"), nullptr);  // a new file: the same rule
    EXPECT_FALSE(c.exists("made.txt "));
}

TEST_F(DosFiles, FopenCreatesEmptiesAndReads) {
    FILE* f = fopen("VORtime.tim", "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fclose(f), 0);
    EXPECT_TRUE(c.exists("VORtime.tim"));

    // The existing a.txt must be emptied under its own name, with no second file A.TXT made beside
    // it.
    f = fopen("A.TXT", "wb");  // an existing file, given in another case
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fclose(f), 0);
    EXPECT_FALSE(c.exists("A.TXT"));
    EXPECT_EQ(c.read("a.txt"), "");

    f = fopen("sub\\inner.txt", "rb");
    ASSERT_NE(f, nullptr);
    char buf[4] = {};
    // Three bytes are asked for and one is there; the zeroed buffer ends the string after it.
    EXPECT_EQ(std::fread(buf, 1, 3, f->host), 1u);
    EXPECT_STREQ(buf, "I");
    EXPECT_EQ(fclose(f), 0);

    EXPECT_EQ(fopen("missing.txt", "rb"), nullptr);
    EXPECT_EQ(errno, ENOENT_DOS);
    EXPECT_EQ(fopen("sub", "wb"), nullptr);
    EXPECT_EQ(errno, EACCES_DOS);
    ::chmod((c / "b.txt").c_str(), 0444);
    // Run as root, the host would open the file despite its mode, so the service must refuse it
    // before anything is emptied.
    EXPECT_EQ(fopen("b.txt", "wb"), nullptr);
    EXPECT_EQ(errno, EACCES_DOS);
    EXPECT_EQ(c.read("b.txt"), "B");
}

TEST_F(DosFiles, AccessFindsFilesAndDirectories) {
    EXPECT_EQ(access("a.txt", 0), 0);
    EXPECT_EQ(access("SUB", 0), 0);
    EXPECT_EQ(access("C:\\SUB\\INNER.TXT", 0), 0);
    EXPECT_EQ(access("D:OTHER.TXT", 0), 0);
    EXPECT_EQ(access("nope", 0), -1);
    EXPECT_EQ(errno, ENOENT_DOS);
    EXPECT_EQ(access("Q:\\x", 0), -1);
    EXPECT_EQ(errno, ENODEV_DOS);
}

// Only radix 10 gives a minus sign: -1 in radix 16 is the unsigned 32-bit pattern, ffffffff. A
// radix outside 2 to 36 gives an empty string.
TEST(DosItoa, ConvertsInAnyRadix) {
    struct row {
        int value, radix;
        const char* text;
    } rows[] = {
        {0, 10, "0"},         {123, 10, "123"},   {-123, 10, "-123"},
        {32767, 10, "32767"}, {-32768, 10, "-32768"}, {255, 16, "ff"},
        {5, 2, "101"},        {35, 36, "z"},      {-1, 16, "ffffffff"},
        {7, 1, ""},           {7, 37, ""},
    };
    for (const row& r : rows) {
        // The old text shows that a refused radix still writes the buffer: left alone, it would
        // read "junk".
        char buf[40] = "junk";
        EXPECT_STREQ(itoa(r.value, buf, r.radix), r.text) << r.value << " radix " << r.radix;
    }
}

}  // namespace
}  // namespace bp::test

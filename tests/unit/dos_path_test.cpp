/*
 * Checks the string helpers for DOS paths: taking the last name off a path, telling "." and ".."
 * from other names, and adding a name to a path in place and taking it off again.
 */
#include <gtest/gtest.h>

#include <string>

#include "pc/dos_path.h"

namespace bp {
namespace {

TEST(DosPath, LastNameCutsAtEitherSeparatorAndTheDrive) {
    struct row { const char* path; const char* want; };
    for (const row& r : std::initializer_list<row>{
             {"C:\\DOCS\\README.TXT", "README.TXT"},
             {"C:/DOCS/README.TXT", "README.TXT"},  // DOS takes a slash too
             {"C:\\DOCS/SUB\\A.B", "A.B"},
             {"C:README.TXT", "README.TXT"},
             {"README.TXT", "README.TXT"},
             {"C:\\", ""},
             {"C:", ""},
             {"", ""},
         })
        EXPECT_STREQ(last_name(r.path), r.want) << r.path;
}

TEST(DosPath, DotNamesAreADirectorysOwnEntriesOnly) {
    for (const char* name : {".", ".."}) EXPECT_TRUE(dot_name(name)) << name;
    for (const char* name : {"", "...", ".A", "..A", "A.", "A"}) EXPECT_FALSE(dot_name(name)) << name;
}

TEST(DosPath, PushRefusesWhatDosCannotHoldAndPopGivesItBack) {
    char path[64] = "C:\\DOCS";
    int len = path_push(path, "SUB");
    EXPECT_STREQ(path, "C:\\DOCS\\SUB");
    // The value path_push returned is what path_pop needs to cut the path back.
    path_pop(path, len);
    EXPECT_STREQ(path, "C:\\DOCS");
    std::string name(63 - 8, 'A');  // "C:\DOCS\" and 55 letters: 63 characters
    EXPECT_GE(path_push(path, name.c_str()), 0);
    EXPECT_EQ(std::string(path).size(), 63u);
    // The buffer is full with 63 characters and the terminator, so even one letter is refused and
    // the path stays as it was.
    EXPECT_EQ(path_push(path, "X"), -1);
    EXPECT_EQ(std::string(path).size(), 63u);
}

}  // namespace
}  // namespace bp

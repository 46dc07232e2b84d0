// The DOS commands a DOS user types in capitals are the interpreter's own,
// never a program of that name that lies in the browsed directory; the same
// words in the host's spelling stay the host's; a bare word the host does
// not know is a bad command, whatever file of that name lies there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "host/drives/dos_drives.h"
#include "host/dos/machine_state.h"
#include "in_language.h"
#include "interpreter_run.h"
#include "pc/dos.h"
#include "temp_drive.h"

namespace bp::test {
namespace {

class DosWords : public ::testing::Test {
protected:
    test::in_language english{language::english};
    void SetUp() override {
        ASSERT_FALSE(interpreter_program().empty()) << "run through ctest";
        // Programs planted beside the user's files, each leaving a canary.
        for (const char* name : {"DIR", "TYPE", "CLS", "DEL", "ERASE", "REN", "MD", "RD", "VER", "FORMAT", "dir"}) {
            c.file(name, std::string("#!/bin/sh\ntouch PLANTED-") + name + "\n");
            ::chmod((c / name).c_str(), 0755);
        }
        c.file("readme.txt", "read me\n");
        c.file("other.txt", "other\n");
        c.file("Long Name.txt", "long\n");
        mount_drives({&c}, c.path());
        state = c.path() + ".state";
    }
    void TearDown() override { ::unlink(state.c_str()); }

    interpreter_run run(const std::string& line) { return run_interpreter(line, state, dos_state_save()); }

    bool planted_ran() const {
        for (const std::string& n : c.names())
            if (n.rfind("PLANTED-", 0) == 0) return true;
        return false;
    }

    temp_dir c;
    std::string state;
};

TEST_F(DosWords, CapitalisedDosCommandsAreTheInterpretersOwn) {
    struct row {
        std::string line;
        int status;
        std::string out;  // a part of what it prints
    } rows[] = {
        {"DIR", 0, "README   TXT"},
        {"DIR *.TXT", 0, "OTHER    TXT"},
        {"Dir nothing.*", 1, "File not found"},
        {"TYPE readme.txt", 0, "read me\n"},
        {"TYPE LONGNA~1.TXT", 0, "long\n"},  // an alias the listing hands out
        {"TYPE none.txt", 1, "File not found"},
        {"CLS", 0, "\033[2J"},
        {"VER", 0, "bluepanel-command"},
        {"VOL", 0, "Volume in drive C"},
        {"MD NEWDIR", 0, ""},
        {"RD NEWDIR", 0, ""},
        {"REN other.txt readme.txt", 1, "File exists"},  // never replaces
        {"REN other.txt kept.txt", 0, ""},
        {"DEL *.*", 1, "Are you sure"},  // no answer: nothing goes
        {"ERASE kept.txt", 0, ""},
        {"DEL readme.txt", 0, ""},
        {"ECHO \"$(id)\" and $HOME", 0, "\"$(id)\" and $HOME\n"},  // as DOS echoes: nothing expanded
        {"ECHO", 0, "ECHO is on"},
        {"REM $(touch PLANTED-REM)", 0, ""},
        {"DATE", 0, "Current date is"},
        {"SET X=1", 1, "Too many parameters"},
        {"FORMAT C:", 1, "Bad command or file name"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        interpreter_run got = run(r.line);
        EXPECT_EQ(got.status, r.status) << got.out;
        EXPECT_NE(got.out.find(r.out), std::string::npos) << got.out;
        EXPECT_FALSE(planted_ran()) << got.out;
    }
    EXPECT_FALSE(c.exists("readme.txt"));
    EXPECT_FALSE(c.exists("other.txt"));
    EXPECT_FALSE(c.exists("kept.txt"));
    EXPECT_TRUE(c.exists("Long Name.txt"));
    EXPECT_FALSE(c.exists("NEWDIR"));
}

// The host's own spellings stay the host's: "dir" is its program, "type"
// its built-in; the local "dir" never runs.
TEST_F(DosWords, TheHostsSpellingsStayTheHosts) {
    if (::access("/usr/bin/dir", X_OK) == 0 || ::access("/bin/dir", X_OK) == 0) {
        interpreter_run got = run("dir");
        EXPECT_EQ(got.status, 0) << got.out;
        EXPECT_NE(got.out.find("readme.txt"), std::string::npos) << got.out;  // the host's listing
    }
    interpreter_run type = run("type cat");
    EXPECT_NE(type.out.find("cat is"), std::string::npos) << type.out;
    EXPECT_TRUE(c.exists("readme.txt"));
    EXPECT_FALSE(planted_ran());
}

}  // namespace
}  // namespace bp::test

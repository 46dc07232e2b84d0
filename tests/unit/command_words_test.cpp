// The words of a typed command line: which host command the interpreter
// makes of them, and, where a wrong reading would run something, that
// running the line for real leaves the canary file unmade.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "command/host_line.h"
#include "host/dos_drives.h"
#include "pc/dos.h"
#include "interpreter_run.h"
#include "temp_drive.h"

namespace bp::test {
namespace {

// Every planted program makes the canary: it must never run.
const std::string plant = "#!/bin/sh\ntouch PWNED\n";

class CommandWords : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(interpreter_program().empty()) << "run through ctest";
        c.file("README.TXT", "upper\n");
        c.file("readme.txt", "lower\n");
        c.file("Long Name.txt", "long\n");
        c.file("Makefile", "make\n");
        c.file("-f", "dash\n");
        c.file(">", "");
        c.file("&&", "");
        c.file("ls", plant);  // not executable, and a command's name
        c.file("CAT", plant);
        c.file("notes.sh", plant);  // a script without the execute bit
        c.file("run.sh", "#!/bin/sh\necho ran \"$@\"\n");
        c.file("SUB/prog", "#!/bin/sh\necho prog\n");
        c.file("A&ID", "");
        ::chmod((c / "CAT").c_str(), 0755);
        ::chmod((c / "run.sh").c_str(), 0755);
        ::chmod((c / "SUB/prog").c_str(), 0755);
        mount_drives({&c}, c.path());
        // A search hands out the DOS names and binds them; then A&ID goes.
        ffblk f;
        for (int r = findfirst("*.*", &f, 0x37); r == 0; r = findnext(&f)) {
            std::string h;
            if (dos_host_path(f.ff_name, h)) dos_of[h.substr(h.rfind('/') + 1)] = f.ff_name;
        }
        ::rename((c / "A&ID").c_str(), (c / "moved").c_str());
        state = c.path() + ".state";
    }
    void TearDown() override { ::unlink(state.c_str()); }

    // Runs the line through the interpreter as the shell does; its output.
    std::string run(const std::string& line) { return run_interpreter(line, state, dos_state_save()).out; }

    temp_dir c;
    std::string state;
    std::map<std::string, std::string> dos_of;  // host name -> DOS name
};

TEST_F(CommandWords, EachWordMeansWhatTheUserMeant) {
    std::string alias = dos_of["Long Name.txt"];
    ASSERT_NE(alias.find('~'), std::string::npos) << alias;
    std::string twin = dos_of["README.TXT"];
    ASSERT_NE(twin.find('~'), std::string::npos) << twin;  // case twins both get aliases
    struct row {
        std::string what, line, host_text, error;
        bool run_it;  // dangerous: run for real, the canary must not appear
    } rows[] = {
        {"exact host name", "cat readme.txt", "cat 'readme.txt'", "", true},
        {"exact name of the case twin", "cat README.TXT", "cat 'README.TXT'", "", false},
        {"alias of a case twin", "cat " + twin, "cat 'README.TXT'", "", false},
        {"alias", "cat " + alias, "cat 'Long Name.txt'", "", false},
        {"DOS form in another case", "echo makefile MAKEFILE", "echo 'Makefile' 'Makefile'", "", false},
        {"quoted words stay", "cat \"readme.txt\" 'Makefile' x\"y z\"", "cat \"readme.txt\" 'Makefile' x\"y z\"", "", false},
        {"operators stay, files of their names or not", "echo x > out && echo y ; echo z | cat",
         "echo x > out && echo y ; echo z | cat", "", true},
        {"leading dash of a DOS form", "cat -F", "cat './-f'", "", false},
        {"leading dash", "rm -f", "rm './-f'", "", true},
        {"no such entry", "echo nothing $HOME *.none", "echo nothing $HOME *.none", "", false},
        {"command word with a path", ".\\run.sh go", "'./run.sh' go", "", false},
        {"command word in a subdirectory", "SUB\\PROG", "'" + c.path() + "/SUB/prog'", "", false},
        {"command word with a drive", "C:\\SUB\\prog", "'" + c.path() + "/SUB/prog'", "", false},
        {"local program", "RUN.SH a", "'./run.sh' a", "", false},
        {"command shadowed by a local file", "ls", "ls", "", true},
        {"command shadowed by a local program", "cat readme.txt", "cat 'readme.txt'", "", true},
        {"shadowed after a pipe", "echo x | cat", "echo x | cat", "", true},
        {"host shell built-in", "echo ls", "echo 'ls'", "", false},
        {"script without the execute bit", "notes.sh", "", "Cannot run notes.sh: not a program", true},
        {"directory as a command", "sub", "", "Cannot run sub: not a program", false},
        {"name bound to an entry that has gone", "cat a&id", "", "a&id: it has gone or changed", true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what + ": " + r.line);
        command::host_line got = command::make_host_line(r.line);
        EXPECT_EQ(got.ok, r.error.empty());
        if (r.error.empty()) EXPECT_EQ(got.text, r.host_text);
        else EXPECT_EQ(got.error.rfind(r.error, 0), 0u) << got.error;
        if (!r.run_it) continue;
        std::string out = run(r.line);
        EXPECT_FALSE(c.exists("PWNED")) << out;
        EXPECT_EQ(out.find("uid="), std::string::npos) << out;
        ::unlink((c / "PWNED").c_str());
    }
    // What the dangerous rows did run did what they said.
    EXPECT_FALSE(c.exists("-f"));
    EXPECT_EQ(c.read("out"), "x\n");
    EXPECT_TRUE(c.exists(">"));
}

TEST_F(CommandWords, RelativePathEntriesNeverReachTheShell) {
    EXPECT_EQ(command::absolute_path_entries(".:/usr/bin::bin:/bin:"), "/usr/bin:/bin");
    // With the browsed directory on the PATH, a local ls still does not run.
    ::setenv("PATH", (".:" + std::string(std::getenv("PATH"))).c_str(), 1);
    ::chmod((c / "ls").c_str(), 0755);
    run("ls");
    EXPECT_FALSE(c.exists("PWNED"));
}

}  // namespace
}  // namespace bp::test

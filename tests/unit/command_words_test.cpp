// The words of a typed command line: which host command the interpreter
// makes of them, and, run for real, that it did what the user typed and
// nothing else: no planted program ran, no other file was touched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>

#include "command/host_line.h"
#include "host/programs/entry_words.h"
#include "host/drives/dos_drives.h"
#include "host/dos/machine_state.h"
#include "pc/dos.h"
#include "in_language.h"
#include "interpreter_run.h"
#include "temp_drive.h"

namespace bp::test {
namespace {

// Every planted program makes the canary: it must never run.
const std::string plant = "#!/bin/sh\ntouch PWNED\n";

bool have_git() { return std::system("git --version >/dev/null 2>&1") == 0; }

class CommandWords : public ::testing::Test {
protected:
    test::in_language english{language::english};  // the refusals below are the English ones
    void SetUp() override {
        ASSERT_FALSE(interpreter_program().empty()) << "run through ctest";
        c.file("README.TXT", "upper\n");
        c.file("readme.txt", "lower\n");
        c.file("Readme", "mixed\n");
        c.file("Long Name.txt", "long\n");
        c.file("mylongname.txt", "my long\n");
        c.file("a b.txt", "blank\n");
        c.file("Makefile", "make\n");
        c.file("notes.txt", "say hello\nHello world\n");
        c.file("Hello", "");
        c.file("-f", "dash\n");
        c.file("-i", "option\n");
        c.file("x", "x\n");
        c.dir("MAIN");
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
    std::string run(const std::string& line, const std::string& entry_words) {
        return run_interpreter(line, state, dos_state_save(), 0, entry_words).out;
    }

    // A branch main to go back to, the repository's files left untracked.
    void make_repository() {
        std::string git = "git -C '" + c.path() + "' -c user.name=t -c user.email=t@t ";
        ASSERT_EQ(std::system((git + "init -q && " + git + "checkout -q -b main && " + git +
                               "commit -q --allow-empty -m one && " + git + "checkout -q -b other")
                                  .c_str()),
                  0);
    }
    std::string branch() {
        std::string out;
        std::FILE* p = ::popen(("git -C '" + c.path() + "' rev-parse --abbrev-ref HEAD").c_str(), "r");
        for (int ch; p && (ch = std::fgetc(p)) != EOF;) out += static_cast<char>(ch);
        if (p) ::pclose(p);
        return out;
    }

    temp_dir c;
    std::string state;
    std::map<std::string, std::string> dos_of;  // host name -> DOS name
};

std::string lower(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// Lines as typed, some with words Ctrl-Enter put there (entry_words, as
// the shell hands them over), in a directory of names that look like
// options, patterns, case variants and shell syntax.
TEST_F(CommandWords, TypedWordsGoAsTypedAndOnlyEntriesWordsAndAliasesAreNames) {
    std::string alias = lower(dos_of["mylongname.txt"]);
    ASSERT_EQ(alias, "mylong~1.txt");
    std::string long_alias = dos_of["Long Name.txt"];
    std::string twin = dos_of["README.TXT"];
    ASSERT_NE(twin.find('~'), std::string::npos) << twin;  // case twins both get aliases
    ASSERT_EQ(dos_of["Readme"], "README");
    const bool git = have_git();
    if (git) make_repository();
    struct row {
        std::string what, line, entry_words, host_text, error;
        bool run_it;                      // run for real: the canary must not appear
        std::string out = "";             // what the run must print, when not empty
        std::function<void()> then = {};  // what must hold on disk afterwards
    } rows[] = {
        {"an option beside a file of its name", "rm -i x", "", "rm -i x", "", true, "remove",
         [&] { EXPECT_TRUE(c.exists("-i") && c.exists("x")); }},
        {"a pattern beside a file in another case", "grep hello notes.txt > found.txt", "",
         "grep hello notes.txt > found.txt", "", true, "", [&] { EXPECT_EQ(c.read("found.txt"), "say hello\n"); }},
        {"a word beside a file in another case", "echo readme", "", "echo readme", "", true, "readme\n"},
        {"a branch beside a directory in another case", "git checkout main", "", "git checkout main", "", git, "",
         [&] { EXPECT_EQ(branch(), "main\n"); }},
        {"an alias the listing handed out", "cat " + alias, "", "cat 'mylongname.txt'", "", true, "my long\n"},
        {"an alias in upper case", "cat " + long_alias, "", "cat 'Long Name.txt'", "", false},
        {"the alias of a case twin", "cat " + twin, "", "cat 'README.TXT'", "", false},
        {"an exact host name", "cat readme.txt", "", "cat readme.txt", "", true, "lower\n"},
        {"the case twin's exact name", "cat README.TXT", "", "cat README.TXT", "", false},
        {"DOS forms in other cases", "echo makefile MAKEFILE", "", "echo makefile MAKEFILE", "", true,
         "makefile MAKEFILE\n"},
        {"quoted words", "cat \"readme.txt\" 'Makefile' x\"y z\"", "", "cat \"readme.txt\" 'Makefile' x\"y z\"", "",
         false},
        {"operators, files of their names or not", "echo x > out && echo y ; echo z | cat", "",
         "echo x > out && echo y ; echo z | cat", "", true, "", [&] { EXPECT_EQ(c.read("out"), "x\n"); }},
        {"an option in another case than a file", "cat -F", "", "cat -F", "", false},
        {"an option typed beside a file of its name", "rm -f", "", "rm -f", "", true, "",
         [&] { EXPECT_TRUE(c.exists("-f")); }},
        {"no such entry", "echo nothing $HOME *.none", "", "echo nothing $HOME *.none", "", false},
        {"typed shell syntax is the user's", "cat a&id", "", "cat a&id", "", false},
        {"a word Ctrl-Enter put there", "rm -f", "3+2", "rm './-f'", "", true, "",
         [&] { EXPECT_FALSE(c.exists("-f")); }},
        {"an entry's word in another case than its host name", "cat readme", "4+6", "cat 'Readme'", "", true,
         "mixed\n"},
        {"an entry's word that is shell syntax", "echo && >", "5+2 8+1", "echo '&&' '>'", "", true, "&& >\n"},
        {"an entry's word after words typed alike", "echo -i -i", "8+2", "echo -i './-i'", "", true, "-i ./-i\n"},
        {"an entry's word whose entry has gone", "cat a&id", "4+4", "", "a&id: it has gone or changed", true},
        {"an entry's word glued to typed text is a quoted word of its own", "echo -ix", "5+2", "echo './-i'x", "",
         true, "./-ix\n"},
        {"an entry's word as the command is still a command first", "ls", "0+2", "ls", "", true},
        {"command word with a path", ".\\run.sh go", "", "'./run.sh' go", "", false},
        {"command word in a subdirectory", "SUB\\PROG", "", "'" + c.path() + "/SUB/prog'", "", false},
        {"command word with a drive", "C:\\SUB\\prog", "", "'" + c.path() + "/SUB/prog'", "", false},
        {"a local program without a path", "RUN.SH a", "", "", "Bad command or file name", true,
         "Bad command or file name"},
        {"a local program put there with Ctrl-Enter", "run.sh a", "0+6", "'./run.sh' a", "", true, "ran a"},
        {"command shadowed by a local file", "ls", "", "ls", "", true},
        {"command shadowed by a local program", "cat readme.txt", "", "cat readme.txt", "", true},
        {"shadowed after a pipe", "echo x | cat", "", "echo x | cat", "", true},
        {"a command glued to an operator", "echo x; echo y", "", "echo x; echo y", "", true, "x\ny\n"},
        {"a local program glued to an operator", "RUN.SH; echo y", "", "RUN.SH; echo y", "", true,
         "RUN.SH: not found"},
        {"host shell built-in", "echo ls", "", "echo ls", "", false},
        {"script without the execute bit", "notes.sh", "", "", "Bad command or file name", true},
        {"script without the execute bit, with a path", ".\\notes.sh", "", "",
         "Cannot run .\\notes.sh: not a program", true},
        {"directory as a command", "sub", "", "", "Bad command or file name", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what + ": " + r.line + " [" + r.entry_words + "]");
        command::host_line got = command::make_host_line(r.line, entry_words_of(r.entry_words, r.line));
        EXPECT_EQ(got.ok, r.error.empty());
        if (r.error.empty()) EXPECT_EQ(got.text, r.host_text);
        else EXPECT_EQ(got.error.rfind(r.error, 0), 0u) << got.error;
        if (!r.run_it) continue;
        std::string out = run(r.line, r.entry_words);
        EXPECT_FALSE(c.exists("PWNED")) << out;
        EXPECT_EQ(out.find("uid="), std::string::npos) << out;
        if (!r.out.empty()) {
            EXPECT_NE(out.find(r.out), std::string::npos) << out;
        }
        if (r.then) r.then();
        ::unlink((c / "PWNED").c_str());
    }
    // Canaries: everything but what the rows removed or made is as it was.
    std::vector<std::string> left = c.names();
    left.erase(std::remove(left.begin(), left.end(), ".git"), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"&&", "-i", ">", "CAT", "Hello", "Long Name.txt", "MAIN", "Makefile",
                                               "README.TXT", "Readme", "SUB", "a b.txt", "found.txt", "ls", "moved",
                                               "mylongname.txt", "notes.sh", "notes.txt", "out", "readme.txt",
                                               "run.sh", "x"}));
    EXPECT_EQ(c.read("notes.txt"), "say hello\nHello world\n");
    EXPECT_EQ(c.read("Hello"), "");
}

// What the shell hands over is checked against the line: spans out of it or
// out of order, or a text this program does not write, bind nothing.
TEST(EntryWords, OnlySpansWithinTheLineInOrderAreTaken) {
    const std::string line = "rm -f  x";
    struct row {
        const char* text;
        std::size_t spans;
    } rows[] = {
        {"3+2", 1}, {"3+2 7+1", 2}, {"", 0}, {"3+1", 1}, {"4+1", 1}, {"7+2", 0}, {"3+2 4+1", 0}, {"3+2 3+2", 0},
        {"7+1 3+2", 0}, {"3+0", 0}, {"3-2", 0}, {"3+2x", 0}, {"-1+2", 0}, {"18446744073709551615+4", 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(entry_words_of(r.text, line).size(), r.spans);
    }
    EXPECT_EQ(entry_words_text({{3, 2}, {7, 1}}), "3+2 7+1");
}

TEST_F(CommandWords, RelativePathEntriesNeverReachTheShell) {
    EXPECT_EQ(command::absolute_path_entries(".:/usr/bin::bin:/bin:"), "/usr/bin:/bin");
    // With the browsed directory on the PATH, a local ls still does not run.
    ::setenv("PATH", (".:" + std::string(std::getenv("PATH"))).c_str(), 1);
    ::chmod((c / "ls").c_str(), 0755);
    run("ls", "");
    EXPECT_FALSE(c.exists("PWNED"));
}

}  // namespace
}  // namespace bp::test

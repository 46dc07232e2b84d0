// File names built to become shell syntax, each tried as a user would reach
// it: Enter on the entry, Ctrl-Enter then Enter, and inside a typed command.
// The syntax in them calls "pw", a program on the PATH that only counts that
// it ran: it must run 0 times. The file itself is a program that counts its
// own runs, and a typed command counts that it got the file as one
// argument, so that each way is also seen to do the right thing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shell_run.h"
#include "temp_drive.h"
#include "host/drives/dos_drives.h"
#include "pc/dos.h"

namespace bp::test {
namespace {

const std::vector<std::string> hostile_names = {
    // blanks
    "a b", " lead", "trail ", "a  b",
    // command substitution, separators, pipes, redirection
    "$(pw)", "`pw`", "a`pw`b", "x$(pw)y", "$(pw).txt", "a;pw", ";pw", "a&pw", "&pw", "a|pw", "a&&pw",
    "a||pw", "a>PWNED", ">PWNED", "<pw", "(pw)", "{pw,x}", "!pw", "x=1;pw", "if pw; then :; fi",
    // quotes
    "'$(pw)'", "\"$(pw)\"", "a'b", "a\"b", "it's;pw",
    // patterns, expansions, comments
    "*", "?", "[a]", "*;pw", "$HOME", "${IFS}pw", "%pw%", "a#b", "~",
    // newline and tab, backslash
    "a\npw", "\npw", "a\tpw", "\\$(pw)", "a\\;pw",
    // options
    "-rf", "-f", "--help", "--checkpoint=1", "--checkpoint-action=exec=pw", "-exec pw ;",
    // Cyrillic, emoji, invalid UTF-8, the longest name a host allows
    "Привет;pw", "файл&pw", "ФАЙЛ$(pw)", "😀;pw", "\xff\xfe;pw", "\xc3(pw)", "$(pw)" + std::string(250, 'x'),
    // names DOS keeps for devices
    "CON", "NUL", "PRN.TXT", "COM1", "LPT1;pw", "aux&pw",
};

// One name alone on drive C:, so that it is the cursor entry.
class HostileNames : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(use_own_interpreter()) << "run through ctest";
        tools.file("pw", "#!/bin/sh\necho \"$0\" >>'" + tools / "pw.log" + "'\n");
        ::chmod((tools / "pw").c_str(), 0755);
        // Counts a run with exactly one argument that is an existing file.
        tools.file("onefile", "#!/bin/sh\n[ $# = 1 ] && [ -f \"$1\" ] && echo ran >>'" + tools / "runs.log" + "'\n");
        ::chmod((tools / "onefile").c_str(), 0755);
        const char* path = std::getenv("PATH");
        saved_path = path ? path : "";
        ::setenv("PATH", (tools.path() + ":" + saved_path).c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", saved_path.c_str(), 1); }

    // Tries each name with the keys; the name's program must have run
    // want_runs times and pw never.
    void try_each(const std::vector<std::uint16_t>& k, int want_runs) {
        for (const std::string& name : hostile_names) {
            temp_dir c;
            std::string runs = tools / "runs.log";
            c.file(name, "#!/bin/sh\necho ran >>'" + runs + "'\n");
            ::chmod((c / name).c_str(), 0755);
            mount_drives({&c}, c.path());
            ::unlink(runs.c_str());
            run_shell(k);
            EXPECT_EQ(lines(runs), want_runs) << "[" << name << "]";
            EXPECT_EQ(lines(tools / "pw.log"), 0) << "[" << name << "]";
            EXPECT_FALSE(c.exists("PWNED")) << "[" << name << "]";
            EXPECT_TRUE(c.exists(name)) << "[" << name << "]";
            ::unlink((tools / "pw.log").c_str());
        }
    }
    static int lines(const std::string& file) {
        std::ifstream in(file);
        int n = 0;
        for (std::string l; std::getline(in, l);) ++n;
        return n;
    }

    temp_dir tools;
    std::string saved_path;
};

// All of them in one directory: the directory search shows each once, under
// a DOS name of its own that leads back to that file and no other.
TEST_F(HostileNames, ListIsLongEnough) {
    ASSERT_GE(hostile_names.size(), 50u);
    temp_dir c;
    for (const std::string& name : hostile_names) c.file(name);
    mount_drives({&c}, c.path());
    std::set<std::string> dos_names, hosts;
    ffblk f;
    for (int r = findfirst("*.*", &f, FA_HIDDEN | FA_SYSTEM | FA_DIREC); r == 0; r = findnext(&f)) {
        std::string host;
        ASSERT_TRUE(dos_host_path(f.ff_name, host)) << f.ff_name;
        EXPECT_TRUE(dos_names.insert(f.ff_name).second) << f.ff_name;
        EXPECT_TRUE(hosts.insert(host.substr(c.path().size() + 1)).second) << f.ff_name;
    }
    EXPECT_EQ(hosts, std::set<std::string>(hostile_names.begin(), hostile_names.end()));
}

TEST_F(HostileNames, EnterRunsTheFileItselfAndNoSyntax) { try_each({bios_key::enter}, 1); }

TEST_F(HostileNames, CtrlEnterThenEnterRunsTheFileItselfAndNoSyntax) { try_each({bios_key::ctrl_enter, bios_key::enter}, 1); }

TEST_F(HostileNames, InsideATypedCommandTheNameIsOneArgumentNamingTheFile) {
    try_each(keys({key_text("onefile "), {bios_key::ctrl_enter, bios_key::enter}}), 1);
}

}  // namespace
}  // namespace bp::test

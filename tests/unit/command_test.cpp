#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/drives/dos_drives.h"
#include "host/dos/machine_state.h"
#include "pc/dos.h"
#include "interpreter_run.h"
#include "temp_drive.h"

namespace bp::test {
namespace {

struct result {
    int status;
    std::string out;
};

// Runs the interpreter as the shell does: the machine's state handed over in
// a file and read back afterwards.
class Interpreter : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(interpreter_program().empty()) << "run through ctest";
        c.file("README.TXT", "read me\n");
        c.file("SUB/INNER.TXT", "inner\n");
        c.file("Long Name.txt", "long\n");
        c.file("a;echo pwned", "plain\n");
        d.dir("OUT");
        mount_drives({&c, &d}, c.path());
        state = (c / "..") + "/" + std::to_string(::getpid()) + ".state";
    }
    void TearDown() override { ::unlink(state.c_str()); }

    // state_text: what the hand-over file holds (the machine's state when
    // null).
    result run(const std::string& line, long fsize_limit = 0, const char* state_text = nullptr) {
        interpreter_run r = run_interpreter(line, state, state_text ? state_text : dos_state_save(), fsize_limit);
        if (!state_text) {
            EXPECT_TRUE(dos_state_load(r.state));
        }
        return {r.status, r.out};
    }

    // The DOS name the personality gives a host name in C:\.
    std::string dos_name_of(const std::string& host_name) {
        ffblk f;
        for (int r = findfirst("*.*", &f, 0x37); r == 0; r = findnext(&f)) {
            std::string h;
            if (dos_host_path(f.ff_name, h) && h == c / host_name) return f.ff_name;
        }
        ADD_FAILURE() << "no DOS name for " << host_name;
        return "";
    }

    temp_dir c, d;
    std::string state;
};

TEST_F(Interpreter, CopyToAFileAndIntoADirectory) {
    auto r = run("copy readme.txt COPY.TXT");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("        1 file(s) copied"), std::string::npos) << r.out;
    EXPECT_EQ(c.read("COPY.TXT"), "read me\n");
    r = run("COPY README.TXT D:\\OUT");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(d.read("OUT/README.TXT"), "read me\n");
}

// Without the machine's drives and directories the interpreter would act
// elsewhere than the user sees: it says so and does nothing.
TEST_F(Interpreter, AStateItCannotReadStopsItBeforeAnything) {
    for (const char* text : {"", "not a state\n", "bluepanel-dos 2\ndrive Q\n"}) {
        SCOPED_TRACE(text);
        auto r = run("copy README.TXT D:\\OUT", 0, text);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.out.find("bluepanel-command: "), std::string::npos) << r.out;
        EXPECT_FALSE(d.exists("OUT/README.TXT"));
    }
}

TEST_F(Interpreter, CopyFailuresLeaveNoFile) {
    auto r = run("copy missing.txt D:\\OUT");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("missing.txt"), std::string::npos) << r.out;
    c.file("BIG.DAT", std::string(100000, 'b'));
    r = run("copy big.dat D:\\OUT", 4096);
    EXPECT_NE(r.status, 0);
    EXPECT_FALSE(d.exists("OUT/BIG.DAT"));
    for (const auto& e : std::filesystem::directory_iterator(d / "OUT")) ADD_FAILURE() << "left " << e.path();
    EXPECT_EQ(c.read("BIG.DAT").size(), 100000u);
}

// The shell shows one box where the destination cannot be made and another
// for every other failure: the exit status tells them apart.
TEST_F(Interpreter, CopyAndMoveSayByTheirStatusWhetherTheDestinationCouldBeMade) {
    d.file("OUT/TAKEN.TXT", "taken");
    struct { const char* line; int status; } cases[] = {
        {"copy readme.txt D:\\NOWHERE\\X.TXT", 3},  // no such directory
        {"copy readme.txt D:\\NOWHERE\\", 3},
        {"copy readme.txt D:\\OUT\\A|B.TXT", 3},    // a name DOS cannot take
        {"move readme.txt D:\\NOWHERE\\X.TXT", 3},
        {"copy readme.txt D:\\OUT\\TAKEN.TXT", 1},  // it exists
        {"move readme.txt D:\\OUT\\TAKEN.TXT", 1},
        {"copy missing.txt D:\\OUT", 1},
        {"copy readme.txt README.TXT", 1},           // onto itself
        {"copy readme.txt D:\\OUT\\NEW.TXT", 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.line);
        auto r = run(k.line);
        EXPECT_EQ(r.status, k.status) << r.out;
    }
    EXPECT_EQ(d.read("OUT/TAKEN.TXT"), "taken");
    EXPECT_EQ(c.read("README.TXT"), "read me\n");
    EXPECT_EQ(d.names("OUT"), (std::vector<std::string>{"NEW.TXT", "TAKEN.TXT"}));
}

TEST_F(Interpreter, DirectoryAndDriveChangesComeBack) {
    EXPECT_EQ(run("cd sub").status, 0);
    char dir[64];
    ASSERT_EQ(getcurdir(0, dir), 0);
    EXPECT_STREQ(dir, "SUB");
    EXPECT_EQ(run("d:").status, 0);
    EXPECT_EQ(getdisk(), 3);
    EXPECT_NE(run("cd nowhere").status, 0);
    EXPECT_NE(run("q:").status, 0);
    EXPECT_EQ(getdisk(), 3);
}

TEST_F(Interpreter, HostCommandsRunInTheCurrentDirectoryWithNamesResolved) {
    run("cd sub");
    auto r = run("pwd");
    EXPECT_EQ(r.out, c / "SUB" + "\n");
    run("cd ..");
    std::string alias = dos_name_of("Long Name.txt");
    r = run("cat " + alias);
    EXPECT_EQ(r.out, "long\n");
    EXPECT_EQ(r.status, 0);
}

TEST_F(Interpreter, AFileNameNeverBecomesShellSyntax) {
    std::string alias = dos_name_of("a;echo pwned");
    auto r = run("cat " + alias);
    EXPECT_EQ(r.out, "plain\n");
    EXPECT_EQ(r.out.find("pwned"), std::string::npos);
}

}  // namespace
}  // namespace bp::test

namespace bp::test {
namespace {

// The interpreter's own messages follow the locale as the shell's do:
// English for an English locale, Russian (its default) otherwise.
TEST_F(Interpreter, SpeaksTheLanguageOfItsLocale) {
    struct {
        const char* lang;
        const char* line;
        const char* says;
    } cases[] = {
        {"en_US.UTF-8", "copy", "Required parameter missing\n"},
        {"en_GB.UTF-8", "copy nothing.txt x.txt", "File not found - nothing.txt\n"},
        {"en_US.UTF-8", "cd nowhere", "Invalid directory\n"},
        {"en_US.UTF-8", "copy readme.txt COPY.TXT", "        1 file(s) copied\n"},
        {"ru_RU.UTF-8", "copy", "Не задан обязательный параметр\n"},
        {"ru_RU", "copy nothing.txt x.txt", "Файл не найден - nothing.txt\n"},
        {"C", "cd nowhere", "Неверный директорий\n"},
        {"C.UTF-8", "copy readme.txt COPY2.TXT", "        Скопировано файлов: 1\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + ": " + c.line);
        interpreter_run r = run_interpreter(c.line, state, dos_state_save(), 0, "", c.lang);
        EXPECT_EQ(r.out, c.says);
    }
}

}  // namespace
}  // namespace bp::test

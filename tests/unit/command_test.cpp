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

#include "host/dos_drives.h"
#include "pc/dos.h"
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
        const char* build = std::getenv("BP_BUILD_DIR");
        ASSERT_NE(build, nullptr) << "run through ctest";
        program = std::string(build) + "/bluepanel-command";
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
        std::ofstream(state, std::ios::trunc) << (state_text ? std::string(state_text) : dos_state_save());
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(fds[1], 1);
            ::dup2(fds[1], 2);
            ::close(fds[0]);
            ::setenv("BLUEPANEL_STATE", state.c_str(), 1);
            if (fsize_limit) {
                struct rlimit r{static_cast<rlim_t>(fsize_limit), static_cast<rlim_t>(fsize_limit)};
                ::setrlimit(RLIMIT_FSIZE, &r);
            }
            ::execl(program.c_str(), program.c_str(), "/C", line.c_str(), static_cast<char*>(nullptr));
            ::_exit(126);
        }
        ::close(fds[1]);
        std::string out;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
        ::close(fds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        std::ifstream in(state);
        std::stringstream ss;
        ss << in.rdbuf();
        if (!state_text) {
            EXPECT_TRUE(dos_state_load(ss.str()));
        }
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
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
    std::string program, state;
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

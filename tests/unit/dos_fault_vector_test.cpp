// The DOS program's own vectors, as DOS sees them (in DOSBox, with the test
// machine BPTEST.COM): the guard of its 4 GB limits on 0Ch and 0Dh, its
// Ctrl-Break and critical-error handlers on 23h and 24h. Each is on while the
// shell runs, off while a child runs (a child sees the vector as it was
// before the shell), and given back when the shell ends. What the guard does on a fault
// is the flat-memory test's (a DOS emulator does not enforce segment limits).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pc/keys.h"
#include "temp_drive.h"

namespace bp::test {
namespace {

namespace fs = std::filesystem;

std::string dos_build() {
    const char* build = std::getenv("BP_BUILD_DIR");
    if (!build) return "";
    std::string dir = std::string(build) + "/dos/";
    bool there = ::access((dir + "BPTEST.COM").c_str(), R_OK) == 0 && ::access((dir + "VECTOR.COM").c_str(), R_OK) == 0;
    return there ? dir : "";
}

bool have_dosbox() { return std::system("command -v dosbox >/dev/null 2>&1") == 0; }

void write_keys(const std::string& path, const std::string& typed, std::initializer_list<std::uint16_t> then) {
    std::ofstream k(path, std::ios::binary);
    auto put = [&](std::uint16_t code) { k.put(static_cast<char>(code & 0xFF)).put(static_cast<char>(code >> 8)); };
    for (char c : typed) put(static_cast<std::uint8_t>(c));
    for (std::uint16_t code : then) put(code);
}

// The file's vectors 0Ch, 0Dh, 23h, 24h (4 bytes each).
std::string vector_in(const temp_dir& d, const std::string& name) {
    return d.exists(name) ? d.read(name) : "(no " + name + ")";
}

struct vector_at {
    const char* name;
    std::size_t offset;
};
constexpr vector_at ours[] = {{"0Ch", 0}, {"0Dh", 4}, {"23h", 8}, {"24h", 12}};

std::string vector_of(const std::string& file, const vector_at& v) { return file.size() == 16 ? file.substr(v.offset, 4) : file; }

TEST(DosFaultVector, OnWhileTheShellRunsOffForAChildGivenBackAtExit) {
    if (dos_build().empty()) GTEST_SKIP() << "SKIPPED: the DOS build (BP_BUILD_DIR/dos/) is not there: no g++ for 16-bit code";
    if (!have_dosbox()) GTEST_SKIP() << "SKIPPED: dosbox is not installed (scripts/deps installs it)";

    temp_dir c, d;
    fs::copy_file(dos_build() + "BPTEST.COM", d / "BPTEST.COM");
    fs::copy_file(dos_build() + "VECTOR.COM", d / "VECTOR.COM");
    // The shell runs VECTOR.COM as a child from its command line, then quits
    // with F10.
    write_keys(d / "KEYS.BIN", "d:\\vector>d:\\child.bin", {bios_key::enter, bios_key::f10});
    std::ofstream(d / "DOSBOX.CNF") << "[sdl]\noutput=surface\n[dosbox]\nmemsize=16\n[cpu]\ncore=normal\ncycles=max\n"
                                       "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n[autoexec]\n"
                                    << "mount c \"" << c.path() << "\"\nmount d \"" << d.path() << "\"\n"
                                    << "d:\\vector>d:\\before.bin\nc:\n"
                                    << "d:\\bptest.com d:\\keys.bin d:\\screens.bin d:\\shell.bin\n"
                                    << "d:\\vector>d:\\after.bin\nexit\n";
    std::string cmd = "cd '" + d.path() + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 dosbox -conf '" +
                      (d / "DOSBOX.CNF") + "' -noconsole >'" + (d / "dosbox.log") + "' 2>&1";
    ASSERT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 0) << d.read("dosbox.log");

    std::string before = vector_in(d, "BEFORE.BIN"), shell = vector_in(d, "SHELL.BIN");
    ASSERT_EQ(before.size(), 16u) << before;
    ASSERT_EQ(shell.size(), 16u) << shell;
    std::string child = vector_in(d, "CHILD.BIN"), after = vector_in(d, "AFTER.BIN");
    for (const vector_at& v : ours) {
        SCOPED_TRACE(std::string("vector ") + v.name);
        EXPECT_NE(vector_of(shell, v), vector_of(before, v)) << "the shell runs without its handler";
        EXPECT_EQ(vector_of(child, v), vector_of(before, v)) << "the child sees the shell's handler";
        EXPECT_EQ(vector_of(after, v), vector_of(before, v)) << "not given back at exit";
    }
}

}  // namespace
}  // namespace bp::test

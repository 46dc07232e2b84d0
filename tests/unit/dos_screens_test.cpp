// Both builds, one screen: the same key scripts run on the host's headless
// machine and, as the DOS program, in a DOS emulator over the same tree, and
// every screen the program shows at a key wait and at exit must be equal
// cell by cell, character and attribute. Masked is only what legitimately
// differs: the disk's size and free space, the memory map's blocks, and
// what the command interpreter writes on the user screen.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "headless.h"
#include "pc/cp866.h"
#include "pc/dos_memory.h"
#include "pc/keys.h"
#include "pc/video.h"
#include "shell_run.h"
#include "temp_drive.h"

namespace bp::test {
namespace {

namespace fs = std::filesystem;
using screen = std::string;  // 4000 bytes: the cells, character then attribute
constexpr std::size_t screen_bytes_size = 4000;

// A rectangle of cells not compared, 1-based and inclusive.
struct mask {
    int row_from, row_to, col_from, col_to;
};

struct walk {
    const char* name;
    std::vector<std::uint16_t> keys;
    std::vector<mask> masks;  // beyond the disk figures, which every walk masks
    const char* made = nullptr;  // a path the walk makes on disk, relative to its directory
    const char* gone = nullptr;  // one it removes
};

const mask disk_figures{3, 4, 43, 80};  // "Disk C have ... byte," and "free space ..."

std::vector<std::uint16_t> downs(int n) { return std::vector<std::uint16_t>(static_cast<std::size_t>(n), bios_key::down); }

// Eight-three names and fixed times, so that both sides list the same
// entries the same way; enough files that the full view needs two pages.
// The emulator lists a directory's subdirectories before its files, the host
// in name order: the directories' names sort first, so that both agree.
void make_tree(const std::string& dir) {
    const std::time_t t = local_time(2001, 2, 3, 4, 5);
    auto put = [&](const std::string& rel, const std::string& content) {
        std::string p = dir + "/" + rel;
        fs::create_directories(fs::path(p).parent_path());
        std::ofstream(p, std::ios::binary) << content;
    };
    put("ASUB/INNER.TXT", "inner");
    put("README.TXT", std::string(1234, 'r'));
    for (int i = 0; i < 24; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%02d.DAT", i);
        put(name, std::string(static_cast<std::size_t>(i * 7), 'x'));
    }
    put("BTOOLS/RUN.BAT", "@echo off\r\n");
    // Times last, directories after their files.
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        struct timespec ts[2] = {{t, 0}, {t, 0}};
        ::utimensat(AT_FDCWD, e.path().c_str(), ts, 0);
    }
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_directory()) {
            struct timespec ts[2] = {{t, 0}, {t, 0}};
            ::utimensat(AT_FDCWD, e.path().c_str(), ts, 0);
        }
    struct timespec ts[2] = {{t, 0}, {t, 0}};
    ::utimensat(AT_FDCWD, dir.c_str(), ts, 0);
}

screen video_now() {
    return screen(reinterpret_cast<const char*>(screen_ptr), screen_bytes_size);
}

// The host side: the screen at every key wait, then the one left at exit.
std::vector<screen> host_screens(const temp_dir& root, const std::string& start, const walk& w) {
    mount_drives({&root}, root / start);
    std::vector<screen> seen;
    run_with_keys(
        [] {
            build_conventional_memory({"COMSPEC=C:\\COMMAND.COM"}, "C:\\BPTEST.COM");
            bp::main();
        },
        w.keys, [&](std::size_t) { seen.push_back(video_now()); });
    seen.push_back(video_now());
    return seen;
}

std::string dosbox_program() {
    const char* build = std::getenv("BP_BUILD_DIR");
    if (!build) return "";
    std::string p = std::string(build) + "/dos/BPTEST.COM";
    return ::access(p.c_str(), R_OK) == 0 ? p : "";
}

bool have_dosbox() { return std::system("command -v dosbox >/dev/null 2>&1") == 0; }

// The DOS side: one emulator run for all walks, each in its own copy of the
// tree (C:\W0, C:\W1, ...), its keys and screens on drive D.
std::vector<std::vector<screen>> dos_screens(const temp_dir& c, const temp_dir& d, const std::vector<walk>& walks,
                                             std::string& log) {
    fs::copy_file(dosbox_program(), d / "BPTEST.COM");
    std::ostringstream autoexec;
    autoexec << "mount c \"" << c.path() << "\"\nmount d \"" << d.path() << "\"\nc:\n";
    for (std::size_t i = 0; i < walks.size(); ++i) {
        std::ofstream k(d / ("K" + std::to_string(i) + ".BIN"), std::ios::binary);
        for (std::uint16_t code : walks[i].keys) k.put(static_cast<char>(code & 0xFF)).put(static_cast<char>(code >> 8));
        autoexec << "cd \\W" << i << "\nd:\\bptest.com d:\\k" << i << ".bin d:\\s" << i << ".bin\n";
    }
    autoexec << "exit\n";
    std::ofstream(d / "DOSBOX.CNF") << "[sdl]\noutput=surface\n[dosbox]\nmemsize=16\n[cpu]\ncore=normal\ncycles=max\n"
                                       "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
                                       "[autoexec]\n" << autoexec.str();
    std::string cmd = "cd '" + d.path() + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 dosbox -conf '" +
                      (d / "DOSBOX.CNF") + "' -noconsole >'" + (d / "dosbox.log") + "' 2>&1";
    int status = std::system(cmd.c_str());
    log = "dosbox exit status " + std::to_string(WEXITSTATUS(status));
    std::vector<std::vector<screen>> all;
    for (std::size_t i = 0; i < walks.size(); ++i) {
        std::ifstream in(d / ("S" + std::to_string(i) + ".BIN"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<screen> s;
        for (std::size_t at = 0; at + screen_bytes_size <= bytes.size(); at += screen_bytes_size)
            s.push_back(bytes.substr(at, screen_bytes_size));
        all.push_back(s);
    }
    return all;
}

bool masked(const std::vector<mask>& masks, int row, int col) {
    for (const mask& m : masks)
        if (row >= m.row_from && row <= m.row_to && col >= m.col_from && col <= m.col_to) return true;
    return false;
}

std::string glyph(unsigned char ch) {
    std::string out;
    append_utf8(out, cp866_glyph[ch]);
    return out;
}

// Every path under dir with its size (-1 for a directory), names upper-cased
// as DOS shows them.
std::map<std::string, long long> tree(const std::string& dir) {
    std::map<std::string, long long> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        std::string rel = fs::relative(e.path(), dir).string();
        for (char& c : rel) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        out[rel] = e.is_directory() ? -1 : static_cast<long long>(e.file_size());
    }
    return out;
}

// The first differing cells of one screen, for the failure message.
std::string differences(const screen& host, const screen& dos, const std::vector<mask>& masks) {
    std::ostringstream out;
    int shown = 0;
    for (int row = 1; row <= screen_rows; ++row)
        for (int col = 1; col <= screen_cols; ++col) {
            std::size_t at = static_cast<std::size_t>(((row - 1) * screen_cols + col - 1) * 2);
            if (masked(masks, row, col)) continue;
            if (host[at] == dos[at] && host[at + 1] == dos[at + 1]) continue;
            if (shown++ < 8) {
                char line[96];
                std::snprintf(line, sizeof line, "  row %d col %d: host '%s' %02X, DOS '%s' %02X\n", row, col,
                              glyph(static_cast<unsigned char>(host[at])).c_str(), static_cast<unsigned char>(host[at + 1]),
                              glyph(static_cast<unsigned char>(dos[at])).c_str(), static_cast<unsigned char>(dos[at + 1]));
                out << line;
            }
        }
    return out.str();
}

std::string row_text(const screen& s, int row) {
    std::string out;
    for (int col = 0; col < screen_cols; ++col)
        out += glyph(static_cast<unsigned char>(s[static_cast<std::size_t>((row - 1) * screen_cols + col) * 2]));
    return out;
}


std::vector<walk> walks() {
    using namespace bios_key;
    const std::uint16_t yes = key_char('y');
    return {
        {"start screen", {f10}, {}},
        {"movement across a page edge", keys({downs(21), {up, up, up, end, home, end}, {f10}}), {}},
        {"F9 brief view", keys({{f9}, downs(20), {end, home, f9}, {f10}}), {}},
        {"marks", keys({downs(3), {insert, insert, insert, up, insert, down, down}, {f10}}), {}},
        {"F4 make directory", keys({{f4}, key_text("DIRNEW"), {enter}, {f10}}), {}, "DIRNEW"},
        {"F4 cancelled", keys({{f4}, key_text("X"), {esc}, {f10}}), {}},
        {"F5 delete", keys({downs(4), {f5, yes}, {f10}}), {}, nullptr, "F01.DAT"},
        {"F5 refused", keys({downs(4), {f5}, {key_char('n')}, {f10}}), {}},
        {"F2 copy", keys({downs(27), {f2}, key_text("ASUB"), {enter}, {f10}}), {}, "ASUB/README.TXT"},
        {"F3 rename", keys({downs(5), {f3}, key_text("G01.DAT"), {enter}, {f10}}), {}, "G01.DAT", "F02.DAT"},
        {"F7 story path", keys({{down, enter, f7, enter}, {f10}}), {}},
        // Layout only: the blocks are the machine's own, the header and frame not.
        {"F8 memory map", keys({{f8, esc}, {f10}}), {{8, 19, 12, 73}}},
        {"Ctrl-O user screen", keys({{ctrl_o, ctrl_o}, {f10}}), {}},
        {"F1 help", keys({{down, f1, down}, {f10}}), {}},
        {"PgDn, PgUp, Ctrl-R", keys({{pgdn, pgdn, pgup, insert, ctrl_r}, {f10}}), {}},
    };
}

TEST(DosScreens, BothBuildsShowTheSameScreens) {
    if (dosbox_program().empty()) GTEST_SKIP() << "SKIPPED: the DOS build (BP_BUILD_DIR/dos/BPTEST.COM) is not there: no g++ for 16-bit code";
    if (!have_dosbox()) GTEST_SKIP() << "SKIPPED: dosbox is not installed (scripts/deps installs it)";
    ASSERT_TRUE(use_own_interpreter());
    const std::vector<walk> ws = walks();
    temp_dir host_c, dos_c, dos_d;
    for (std::size_t i = 0; i < ws.size(); ++i) {
        make_tree(host_c / ("W" + std::to_string(i)));
        make_tree(dos_c / ("W" + std::to_string(i)));
    }
    std::string log;
    auto dos = dos_screens(dos_c, dos_d, ws, log);
    for (std::size_t i = 0; i < ws.size(); ++i) {
        SCOPED_TRACE(ws[i].name);
        std::vector<screen> host = host_screens(host_c, "W" + std::to_string(i), ws[i]);
        ASSERT_EQ(dos[i].size(), host.size()) << log << "; the DOS run showed " << dos[i].size() << " screens";
        std::vector<mask> masks = ws[i].masks;
        masks.push_back(disk_figures);
        // Both sides did the same to the disk, and what the walk is for.
        const std::string dir = "W" + std::to_string(i);
        EXPECT_EQ(tree(host_c / dir), tree(dos_c / dir));
        if (ws[i].made) {
            EXPECT_TRUE(host_c.exists(dir + "/" + ws[i].made) && dos_c.exists(dir + "/" + ws[i].made));
        }
        if (ws[i].gone) {
            EXPECT_FALSE(host_c.exists(dir + "/" + ws[i].gone) || dos_c.exists(dir + "/" + ws[i].gone));
        }
        for (std::size_t k = 0; k < host.size(); ++k) {
            std::string diff = differences(host[k], dos[i][k], masks);
            EXPECT_EQ(diff, "") << "screen " << k << " of " << host.size() << " differs:\n" << diff
                                << "host row 1: " << row_text(host[k], 1) << "\nDOS  row 1: " << row_text(dos[i][k], 1);
        }
    }
}

}  // namespace
}  // namespace bp::test

// Both builds, one screen: the same key scripts run on the host's headless
// machine and, as the DOS program, in a DOS emulator over the same tree, and
// every screen the program shows at a key wait and at exit must be equal
// cell by cell, character and attribute. What legitimately differs is left
// out narrowly: the digits of the disk figures (the emulator's drive is
// given fixed figures, which its screens must show), the segments, lengths
// and owners on the memory map's block rows (each checked against its
// machine's chain, read from memory), and the date a copy gets where the
// emulator does not set one.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "headless.h"
#include "host/text/cp866_text.h"
#include "host/dos/dos_machine_bound.h"
#include "host/pc/pc_dos_memory.h"
#include "in_language.h"
#include "pc/keys.h"
#include "pc/language.h"
#include "pc/memory.h"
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

// Where one machine runs a walk: the walk's directory on C:, and the roots
// of E: (a second drive) and F: (a small disk, full: a file system of its
// own on the host, a FAT image in the emulator).
struct side {
    std::string dir, e, f;
    bool dos;
};

// A DOS call as the test machine recorded it (tests/dos/dos_calls.S): AX as
// called, then AX, BX, CX, DX and the flags as the call returned. An answer
// of the critical-error handler is one too: called 24xxh, xx the answer.
struct dos_call {
    std::uint16_t called, ax, bx, cx, dx, flags;
    bool failed() const { return flags & 1; }
};
using dos_calls = std::vector<dos_call>;

// The calls whose AH is the function.
std::size_t calls_of(const dos_calls& calls, std::uint8_t function) {
    std::size_t n = 0;
    for (const dos_call& c : calls) n += (c.called >> 8) == function;
    return n;
}

// A memory block as the machine's memory holds it (read there, not from the
// screen): its memory control block's segment, owner, size in paragraphs
// (the control block not counted), and whether it is the chain's last.
struct mem_block {
    std::uint16_t mcb, owner, size;
    bool last;
};
using mem_chain = std::vector<mem_block>;

// Stand-ins among a walk's busy keys for what only DOS has: Ctrl-Break,
// which DOS meets at the program's next call (the host gets Ctrl-C, the key
// it is there), and a disk error at the program's next write (no host walk
// has it).
constexpr std::uint16_t ctrl_break = 0xFF02, disk_error = 0xFF03;
// A disk error where DOS does not allow the answer "fail", only retry and
// ignore (as some calls of DOS 3 do): DOS only.
constexpr std::uint16_t disk_error_no_fail = 0xFF05;
constexpr std::uint16_t ctrl_c = 0x2E03;

// A key that arrives while the program is busy with the walk's key number
// `after` (from 0): typed ahead on the host, waiting in the DOS run's BIOS.
struct busy_key {
    std::size_t after;
    std::uint16_t code;
};

struct walk {
    const char* name;
    std::vector<std::uint16_t> keys;
    std::vector<mask> masks = {};
    const char* made = nullptr;  // a path the walk makes on disk, relative to its directory
    const char* gone = nullptr;  // one it removes
    const char* kept = nullptr;  // a file of the tree that must stay as it was made
    std::function<void(const side&)> setup = {};  // the walk's own files, on each machine
    std::function<void(const side&)> check = {};  // what it did beyond its directory
    int map_screen = -1;                           // the screen that shows the memory map
    const char* dos_says = nullptr;  // a line of the DOS run's user screen at exit, where the
                                     // host's own words stand: that row is not compared
    const char* box = nullptr;       // an error box's message that both runs show
    const char* dos_comspec = nullptr;  // COMSPEC for the DOS run, where not the emulator's own
    const char* lang = nullptr;         // LANG for both runs, where set: the DOS run's environment
    std::vector<busy_key> busy = {};    // keys that come while the program is busy
    const char* language = nullptr;     // LANGUAGE for both runs, where set
    std::function<void(const dos_calls&)> calls = {};  // what the DOS run asked of DOS
};

// The emulator's C: is given these figures; its screens must show them.
constexpr long long dos_c_total = 512LL * 32 * 2000, dos_c_free = 512LL * 32 * 1500;
const char* const dos_c_size = "512,32,2000,1500";
constexpr int figure_rows[] = {3, 4};  // "Disk C have ... byte," and "free space ...", from column 43

std::vector<std::uint16_t> downs(int n) { return std::vector<std::uint16_t>(static_cast<std::size_t>(n), bios_key::down); }

const std::time_t tree_time = local_time(2001, 2, 3, 4, 5);

void set_time(const std::string& path) {
    struct timespec ts[2] = {{tree_time, 0}, {tree_time, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), ts, 0);
}

void put(const std::string& path, const std::string& content, mode_t mode = 0644) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
    ::chmod(path.c_str(), mode);
}

// count files in dir named by the pattern (a number of i), with content.
void put_numbered(const std::string& dir, const char* pattern, int count, const std::string& content) {
    for (int i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, pattern, i);
        put(dir + name, content);
    }
}

// Files and directories at the fixed time, directories after their files.
void set_times(const std::string& dir) {
    for (const auto& e : fs::recursive_directory_iterator(dir)) set_time(e.path());
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_directory()) set_time(e.path());
    set_time(dir);
}

// Eight-three names and fixed times, so that both sides list the same
// entries the same way; enough files that the full view needs two pages.
// The emulator lists a directory's subdirectories before its files, the host
// in name order: the directories' names sort first, so that both agree.
// Entries: .., ASUB, BTOOLS, F00.DAT ... F23.DAT, README.TXT.
void make_tree(const side& at, const walk& w) {
    const std::string& dir = at.dir;
    put(dir + "/ASUB/INNER.TXT", "inner");
    put(dir + "/ASUB/X.TXT", "thirteen byte");
    put(dir + "/README.TXT", std::string(1234, 'r'));
    for (int i = 0; i < 24; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "/F%02d.DAT", i);
        put(dir + name, std::string(static_cast<std::size_t>(i * 7), 'x'));
    }
    put(dir + "/BTOOLS/RUN.BAT", "@echo off\r\n");
    if (w.setup) w.setup(at);
    set_times(dir);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A program for each machine, of one size so that both list it alike: a
// DOS .COM (or batch file) in the emulator, a host script on the host; each
// writes one line.
void put_program(const side& at, const char* name, const std::string& line) {
    std::string text;
    if (!at.dos) {
        text = "#!/bin/sh\necho '" + line + "'\n#";
    } else if (std::strstr(name, ".COM")) {
        // mov dx, msg; mov ah, 9; int 21h; mov ax, 4C00h; int 21h; msg: line CR LF $
        const unsigned char code[] = {0xBA, 0x0C, 0x01, 0xB4, 0x09, 0xCD, 0x21, 0xB8, 0x00, 0x4C, 0xCD, 0x21};
        text = std::string(reinterpret_cast<const char*>(code), sizeof code) + line + "\r\n$";
    } else {
        text = "@echo " + line + "\r\n@rem ";
    }
    text.resize(64, at.dos ? ' ' : '#');
    if (!at.dos) text.back() = '\n';
    put(at.dir + "/" + name, text, 0755);
}

// A chain of directories whose deepest is exactly 63 characters as a DOS
// path below "C:\Wnn" (the walks' directories all have three-letter names),
// and in it Z, one level deeper than DOS can name.
constexpr int deep_levels = 7;  // 6 of "\AAnnnnnX" and "\EE": 6 + 54 + 3 = 63
void make_deep_chain(const side& at) {
    std::string p = at.dir;
    for (int i = 0; i < deep_levels - 1; ++i) p += "/AA" + std::string(5, static_cast<char>('0' + i)) + "X";
    p += "/EE";
    fs::create_directories(p + "/Z");
}

// The small full disk: the copy of GBIG.DAT onto it cannot fit.
constexpr std::size_t big_size = 40000;

// The small disk's read-only file: the emulator's own drives show no file
// as read-only, its FAT image does.
const char* const read_only_name = "RO.TXT";
const std::string read_only_text = "read only";

void fill_host_disk(const std::string& dir) {
    put(dir + "/" + read_only_name, read_only_text, 0444);
    set_time(dir + "/" + read_only_name);
    std::ofstream fill(dir + "/FILL.DAT", std::ios::binary);
    std::string block(1024, 'f');
    while (fill.write(block.data(), block.size())) fill.flush();
    fill.close();
    set_time(dir + "/FILL.DAT");
}

bool run_ok(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }

std::string command_output(const std::string& cmd) {
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    return out;
}

// A 360 KB FAT floppy with about 20 KB free, and the read-only file.
bool make_full_image(const std::string& image) {
    std::string fill = image + ".fill", ro = image + ".ro";
    put(fill, std::string(340000, 'f'));
    put(ro, read_only_text);
    set_time(fill);
    set_time(ro);
    return run_ok("mkfs.fat -C '" + image + "' 360 >/dev/null && mcopy -m -i '" + image + "' '" + fill +
                  "' ::FILL.DAT && mcopy -m -i '" + image + "' '" + ro + "' ::" + read_only_name + " && mattrib -i '" +
                  image + "' +r ::" + read_only_name);
}

// The drive of hidden entries, G:: on the host two names with a dot, on
// DOS a FAT image with the names the host gives those (HID~1.TXT hidden,
// SYS~1.DAT system), made in name order, as the host lists them.
const std::string hidden_text = "hidden";

void make_hidden_disk(const std::string& dir) {
    for (const char* name : {"/.hid.txt", "/.sys.dat", "/VIS.TXT"}) put(dir + name, hidden_text);
    set_times(dir);
}

bool make_hidden_image(const std::string& image) {
    std::string file = image + ".file";
    put(file, hidden_text);
    set_time(file);
    std::string to = " && mcopy -m -i '" + image + "' '" + file + "' ::";
    return run_ok("mkfs.fat -C '" + image + "' 360 >/dev/null" + to + "HID~1.TXT" + to + "SYS~1.DAT" + to +
                  "VIS.TXT && mattrib -i '" + image + "' +h ::HID~1.TXT && mattrib -i '" + image + "' +s ::SYS~1.DAT");
}

// The names in a host directory, one a line, in name order.
std::string host_names(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    std::string out;
    for (const std::string& n : names) out += n + "\n";
    return out;
}

// The names on the image, one a line.
std::string image_names(const std::string& image) { return command_output("mdir -b -i '" + image + "' ::/"); }

// A walk's name made at run time, kept for the run (the table holds pointers).
const char* strdup_kept(const std::string& name) {
    static std::vector<std::unique_ptr<std::string>> kept;
    kept.push_back(std::make_unique<std::string>(name));
    return kept.back()->c_str();
}

// A copy stopped after a file: some of the source's files are there, each
// whole, and not all.
void expect_partial_copy(const std::string& from, const std::string& to) {
    std::size_t there = 0, files = 0;
    for (const auto& e : fs::directory_iterator(from)) {
        ++files;
        fs::path copy = fs::path(to) / e.path().filename();
        if (!fs::exists(copy)) continue;
        ++there;
        EXPECT_EQ(read_file(copy), read_file(e.path())) << copy;
    }
    EXPECT_LT(there, files) << "the copy to " << to << " was not stopped";
}

std::vector<walk> walks() {
    using namespace bios_key;
    const std::uint16_t yes = key_char('y');
    const std::uint16_t any = f1;  // answers an error box
    std::vector<std::uint16_t> deep;
    for (int i = 0; i < deep_levels; ++i) deep.insert(deep.end(), {down, enter});
    std::vector<walk> all = {
        {"start screen", {f10}},
        {"movement across a page edge", keys({downs(21), {up, up, up, end, home, end}, {f10}})},
        {"F9 brief view", keys({{f9}, downs(20), {end, home, f9}, {f10}})},
        {"marks", keys({downs(3), {insert, insert, insert, up, insert, down, down}, {f10}})},
        {"F4 make directory", keys({{f4}, key_text("DIRNEW"), {enter}, {f10}}), {}, "DIRNEW"},
        {"F4 cancelled", keys({{f4}, key_text("X"), {esc}, {f10}})},
        {"F4 onto an existing name: the error box", keys({{f4}, key_text("ASUB"), {enter, any}, {f10}}), {}, nullptr,
         nullptr, nullptr, {}, {}, -1, nullptr, "Ошибка при создании директории"},
        {"F5 delete", keys({downs(4), {f5, yes}, {f10}}), {}, nullptr, "F01.DAT"},
        {"F5 refused", keys({downs(4), {f5}, {key_char('n')}, {f10}})},
        {"F2 copy", keys({downs(27), {f2}, key_text("ASUB"), {enter}, {f10}}), {}, "ASUB/README.TXT"},
        // The DOS program copies without the interpreter: one that is not
        // there changes nothing.
        {"F2 copy with COMSPEC naming no program", keys({downs(27), {f2}, key_text("ASUB"), {enter}, {f10}}), {},
         "ASUB/README.TXT", nullptr, nullptr, {}, {}, -1, nullptr, nullptr, "C:\\NONE.COM"},
        {"F2 onto an existing file: refused, the other file kept",
         keys({downs(7), {f2}, key_text("ASUB\\X.TXT"), {enter, any}, {f10}}), {}, nullptr, nullptr, "ASUB/X.TXT", {}, {},
         -1, nullptr, "Уже есть: f04.dat"},
        {"F2 into a missing directory", keys({downs(7), {f2}, key_text("NOWHERE\\X.TXT"), {enter, any}, {f10}}), {},
         nullptr, nullptr, nullptr, {}, {}, -1, nullptr, "Ошибка при копировании файла f04.dat"},
        {"F2 onto a full disk: the box, no file left", keys({downs(27), {f2}, key_text("F:\\"), {enter, any}, {f10}}),
         {}, nullptr, nullptr, nullptr,
         [](const side& at) { put(at.dir + "/GBIG.DAT", std::string(big_size, 'b')); },
         [](const side& at) {
             if (at.dos) EXPECT_EQ(image_names(at.f), "::/FILL.DAT\n::/RO.TXT\n");
             else EXPECT_EQ(host_names(at.f), "FILL.DAT\nRO.TXT\n");
             EXPECT_EQ(read_file(at.dir + "/GBIG.DAT"), std::string(big_size, 'b'));
         },
         -1, nullptr, "Нельзя копировать файл gbig.dat"},
        {"F3 rename", keys({downs(5), {f3}, key_text("G01.DAT"), {enter}, {f10}}), {}, "G01.DAT", "F02.DAT"},
        // Shown on E: afterwards (below its root, which the emulator lists
        // with "." and ".."). The emulator does not set a file's date: it
        // answers the call and keeps the time of the write.
        {"F3 to another drive",
         keys({downs(6), {f3}, key_text("E:\\INTO"), {enter}, key_text("cd e:\\into"), {enter}, key_text("e:"), {enter},
               {f10}}),
         {{4, 4, 25, 39}}, nullptr, "F03.DAT", nullptr, {},
         [](const side& at) { EXPECT_EQ(read_file(at.e + "/INTO/F03.DAT"), std::string(21, 'x')); }},
        // A directory as a whole: ASUB (INNER.TXT, X.TXT) copied and moved
        // to E: (which the walks share: the move makes a new name there),
        // shown there (the copies' times masked, as above), and deleted
        // after its second question.
        {"F2 a directory to another drive",
         keys({{down, f2}, key_text("E:\\"), {enter}, key_text("cd e:\\asub"), {enter}, key_text("e:"), {enter},
               {f10}}),
         {{2, 6, 25, 39}}, nullptr, nullptr, "ASUB/INNER.TXT", {},
         [](const side& at) {
             EXPECT_EQ(read_file(at.e + "/ASUB/INNER.TXT"), "inner");
             EXPECT_EQ(read_file(at.e + "/ASUB/X.TXT"), "thirteen byte");
         }},
        {"F3 a directory to another drive",
         keys({{down, f3}, key_text("E:\\MOVED"), {enter}, key_text("cd e:\\moved"), {enter}, key_text("e:"), {enter},
               {f10}}),
         {{2, 6, 25, 39}}, nullptr, "ASUB", nullptr, {},
         [](const side& at) {
             EXPECT_EQ(read_file(at.e + "/MOVED/INNER.TXT"), "inner");
             EXPECT_EQ(read_file(at.e + "/MOVED/X.TXT"), "thirteen byte");
         }},
        // Into another directory of the drive: a rename where the machine
        // can move a directory there, else the tree moved (the new one's
        // time masked).
        {"F3 a directory into another on the same drive",
         keys({{down, f3}, key_text("BTOOLS"), {enter}, key_text("cd btools"), {enter}, {f10}}), {{2, 6, 25, 39}},
         "BTOOLS/ASUB/INNER.TXT", "ASUB", nullptr, {},
         [](const side& at) { EXPECT_EQ(read_file(at.dir + "/BTOOLS/ASUB/X.TXT"), "thirteen byte"); }},
        {"F5 a directory: the second question", keys({{down, f5, yes, yes}, {f10}}), {}, nullptr, "ASUB"},
        {"command line: typing, Backspace, Esc, Ctrl-Enter",
         keys({key_text("dir"), {backspace, backspace}, key_text("ir x"), {esc}, {ctrl_enter, down, ctrl_enter},
               {backspace}, key_text(std::string(70, 'a')), {backspace, esc}, key_text("ver"), {esc}, {f10}})},
        {"Enter on a .COM and a .BAT", keys({{end, up, enter, ctrl_o, ctrl_o, end, enter, ctrl_o, ctrl_o}, {f10}}), {},
         nullptr, nullptr, nullptr,
         [](const side& at) {
             put_program(at, "T.COM", "COM RAN");
             put_program(at, "U.BAT", "BAT RAN");
         }},
        {"1600 entries: the first 1500 kept", keys({{end, up, left, f9, end, home, f9}, {f10}}), {}, nullptr, nullptr, nullptr,
         [](const side& at) {
             put_numbered(at.dir, "/G%04d.DAT", 1600, "");
         }},
        {"a directory of 63 characters, and one deeper",
         // The emulator's CD takes the deeper one, and the shell goes back to
         // the nearest it can name; no F10, whose screen would show what each
         // interpreter said.
         keys({deep, {down, enter, any}, key_text("cd z"), {enter}}), {}, nullptr, nullptr, nullptr, make_deep_chain, {}, -1,
         nullptr, "Нельзя войти в директорий Z"},
        // No editor on either machine: each says why on the user screen
        // (the host's is VISUAL's), and no box claims the file has gone.
        {"F6 without an editor", keys({downs(3), {f6, f10}}), {}, nullptr, nullptr, nullptr, {}, {}, -1,
         "Редактор не найден: нет edit.exe"},
        {"F7 story path", keys({{down, enter, f7, enter}, {f10}})},
        // The blocks are each machine's own (the emulator's DOS has more of
        // them, the program's heap blocks among them): their rows' fields
        // are checked against each machine's chain in memory, the rest of
        // the screen compared.
        {"F8 memory map", keys({{f8, esc}, {f10}}), {}, nullptr,
         nullptr, nullptr, {}, {}, 1},
        {"Ctrl-O user screen", keys({{ctrl_o, ctrl_o}, {f10}})},
        {"F1 help", keys({{down, f1, down}, {f10}})},
        {"PgDn, PgUp, Ctrl-R", keys({{pgdn, pgdn, pgup, insert, ctrl_r}, {f10}})},
        // The DOS program takes its language from its environment as the
        // host build does: the same screens, in English.
        {.name = "F4 onto an existing name, in English: the error box",
         .keys = keys({{f4}, key_text("ASUB"), {enter, any}, {f10}}),
         .box = "Cannot make the directory",
         .lang = "en_US.UTF-8"},
        {.name = "F1 help, in English", .keys = keys({{down, f1, down}, {f10}}), .box = "F1         this help", .lang = "en_GB"},
        {.name = "F8 memory map, in English", .keys = keys({{f8, esc}, {f10}}),
         .map_screen = 1, .box = "Memory map", .lang = "en"},
        {.name = "F4 onto an existing name, LANG=C: the Russian box", .keys = keys({{f4}, key_text("ASUB"), {enter, any}, {f10}}),
         .box = "Ошибка при создании директории", .lang = "C"},
        // The DOS machine keeps 1500 entries and says how many it did not
        // list. The host lists every one, so its runs play the DOS machine's
        // bound from here on (for the other walks too, which list fewer).
        {.name = "1600 entries: the notice names those not listed",
         .keys = keys({{any, end, ctrl_r, up}, {f10}}),
         .setup =
             [](const side& at) {
                 if (!at.dos) set_dir_entries_max(1500);
                 put_numbered(at.dir, "/H%04d.DAT", 1600, "");
             },
         .box = "Не показано записей: 128"},
        // The file viewer on VIEW.TXT (the entry after README.TXT): text with
        // a tab, control bytes, DOS and host line ends and a long line,
        // moved through, searched in another case and again, shown in hex,
        // and the panel back as it was.
        {.name = "Alt-F3 file viewer",
         .keys = keys({downs(28), {alt_f3, down, right, left, pgdn, end, home, f7}, key_text("WORD"),
                       {enter, f8, f8, any, f4, down, end, f4, esc}, {f10}}),
         .setup = [](const side& at) {
             std::string text = "a\tb\x01\x02 control\r\n";
             for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + (i == 7 || i == 31 ? " word\n" : "\r\n");
             text += std::string(150, 'L') + "\n";
             put(at.dir + "/VIEW.TXT", text);
         },
         .box = "Не найдено: WORD"},
        // LANGUAGE is no locale: without one (LANG unset) the messages stay
        // Russian. A name read by its prefix would take it for LANG.
        {.name = "F4 onto an existing name, LANGUAGE=en alone: the Russian box",
         .keys = keys({{f4}, key_text("ASUB"), {enter, any}, {f10}}),
         .box = "Ошибка при создании директории",
         .language = "en"},
        // DOS refuses to delete a read-only file, so a move that copied one
        // would end as one refused: only the calls show that nothing was
        // made. The shell says why before it asks the copy; the DOS copy
        // refuses it too. The file is the small disk's (FILL.DAT, RO.TXT),
        // whose FILL.DAT has another size on each machine.
        {.name = "F3 of a read-only file to another drive: refused before anything is copied",
         .keys = keys({key_text("f:"), {enter, down, f3}, key_text("E:\\"), {enter, any}, {f10}}),
         .masks = {{3, 3, 14, 23}},
         .check =
             [](const side& at) {
                 EXPECT_FALSE(fs::exists(at.e + "/" + read_only_name));
                 if (at.dos) EXPECT_EQ(command_output("mtype -i '" + at.f + "' ::" + read_only_name), read_only_text);
                 else EXPECT_EQ(read_file(at.f + "/" + read_only_name), read_only_text);
             },
         .box = "Только для чтения, оставлено",  // the box says why
         .calls = [](const dos_calls& calls) { EXPECT_EQ(calls_of(calls, 0x5B), 0u) << "a file was made"; }},
        // A key typed while the shell is busy is no answer to what comes next.
        {.name = "a key typed during F4 is dropped", .keys = keys({{f4}, key_text("DIRTYP"), {enter}, {f10}}),
         .made = "DIRTYP", .busy = {{7, key_char('x')}}},
        // The viewer on a file of a megabyte (ZBIG.TXT, after README.TXT):
        // its end at once, a page back, a word found near the end, its hex.
        {.name = "Alt-F3 on a file of 1 MB",
         .keys = keys({downs(28), {alt_f3, end, pgup, f7}, key_text("needle"), {enter, f4, end, pgdn, f4, esc}, {f10}}),
         .setup = [](const side& at) {
             std::string text;
             char line[64];
             for (int i = 0; i < 20000; ++i) {
                 std::snprintf(line, sizeof line, "line %05d %s of the big file ..........\r\n", i,
                               i == 10 || i == 19985 ? "NEEDLE" : "------");
                 text += line;
             }
             put(at.dir + "/ZBIG.TXT", text);
         }},
        // Find by typing, the field shown on both; Alt with a letter comes
        // from the BIOS as its scan code alone.
        {.name = "find by typing",
         .keys = keys({{static_cast<std::uint16_t>(key_char('f') & 0xFF00)}, key_text("1"), {ctrl_s}, key_text("5q"),
                       {backspace, esc, static_cast<std::uint16_t>(key_char('b') & 0xFF00), enter}, {f10}}),
         .box = "Find: f15"},
        // Commands recalled with Ctrl-E and Ctrl-X, run again, and in the user screen.
        {.name = "recall a command",
         .keys = keys({key_text("cd asub"), {enter}, key_text("cd .."),
                       {enter, ctrl_e, ctrl_e, enter, ctrl_e, ctrl_x, ctrl_x, ctrl_o, ctrl_e, ctrl_e, ctrl_o}, {f10}}),
         .box = "\\ASUB>cd .."},  // run again in ASUB, then recalled in the user screen
        // Masks over 66 files (40 more, G00.DAT to G39.DAT): keypad + with
        // a mask of ten, then "*.*" as proposed, which finds room for 40 of
        // the 55 others and says so; keypad - with a mask, keypad *.
        {.name = "keypad + - *: marks by mask, the 50 marks",
         .keys = keys({{keypad_plus, backspace, backspace, backspace}, key_text("f1?.dat"), {enter, keypad_plus, enter, any},
                       {keypad_minus, backspace, backspace, backspace}, key_text("g*.*;readme.*"), {enter, keypad_star, pgdn},
                       {f10}}),
         .setup =
             [](const side& at) {
                 put_numbered(at.dir, "/G%02d.DAT", 40, "g");
             },
         .box = "Отмечено 50, не отмечено: 15"},
        // G: holds a file and two hidden entries (make_hidden_disk): a host
        // name with a dot on the host, the hidden and the system attribute
        // on DOS, under the names the host gives its dot-names. Shown with
        // Alt-., the hidden file is copied to E:, and hidden again. The
        // host-name row of the info pane shows each machine's own name.
        {.name = "Alt-. hidden entries shown, one copied, hidden again",
         .keys = keys({key_text("g:"), {enter, alt_point, home, f2}, key_text("E:\\"), {enter, down, alt_point}, {f10}}),
         .masks = {{10, 10, 45, 80}},
         .check =
             [](const side& at) { EXPECT_EQ(read_file(at.e + (at.dos ? "/HID~1.TXT" : "/.hid.txt")), hidden_text); }},
    };
    // Each key that stops a walk, during a copy and a delete: the walk ends
    // after the file in hand, says so, and what it did is whole.
    struct stop {
        const char* key_name;
        std::uint16_t code;
        const char* dir;  // the copy's new directory on E:
    };
    const stop stops[] = {{"Esc", esc, "E:\\STOPESC"}, {"Ctrl-C", ctrl_c, "E:\\STOPCTC"}, {"Ctrl-Break", ctrl_break, "E:\\STOPBRK"}};
    for (const stop& st : stops) {
        std::string copy_name = std::string("F2 a directory, ") + st.key_name + " during the copy";
        std::string dest = st.dir + 3;
        all.push_back({.name = strdup_kept(copy_name),
                       .keys = keys({{down, f2}, key_text(st.dir), {enter, any}, {f10}}),
                       .kept = "ASUB/X.TXT",
                       .check = [dest](const side& at) { expect_partial_copy(at.dir + "/ASUB", at.e + "/" + dest); },
                       .box = "Остановлено: сделанное цело",
                       .busy = {{2 + std::strlen(st.dir), st.code}}});
        std::string delete_name = std::string("F5 a directory, ") + st.key_name + " during the delete";
        all.push_back({.name = strdup_kept(delete_name),
                       .keys = keys({{down, f5, yes, yes, any}, {f10}}),
                       .check = [](const side& at) { EXPECT_TRUE(fs::exists(at.dir + "/ASUB")) << "the delete was not stopped"; },
                       .box = "Остановлено: сделанное цело",
                       .busy = {{3, st.code}}});
    }
    return all;
}

std::string walk_dir(std::size_t i) {
    char name[24];
    std::snprintf(name, sizeof name, "W%02zu", i);
    return name;
}

// A file of the DOS run's drive D: for walk i: K (its keys), S (its screens),
// C (its DOS calls).
std::string walk_file(char kind, std::size_t i) {
    std::string name(1, kind);
    name += std::to_string(i);
    name += ".BIN";
    return name;
}

screen video_now() {
    return screen(reinterpret_cast<const char*>(screen_ptr), screen_bytes_size);
}

// The host's drives: C: the walks, D: nothing (the emulator's holds the
// test machine), E: a second drive, F: a small full disk, G: hidden entries.
struct host_drives {
    temp_dir c, d, e;
    temp_dir f{std::size_t(64) << 10};
    temp_dir g;
};

// The chain in the host machine's emulated memory, from its first block.
mem_chain host_chain() {
    mem_chain out;
    std::uint16_t seg = dos_first_mcb;
    for (int n = 0; n < 64; ++n) {
        unsigned char type = peekb(seg, 0);
        out.push_back({seg, peek(seg, 1), peek(seg, 3), type != 'M'});
        if (type != 'M') break;
        seg = static_cast<std::uint16_t>(seg + out.back().size + 1);
    }
    return out;
}

// The host side: the screen at every key wait, then the one left at exit;
// the chain of memory blocks as the memory map's screen shows.
std::vector<screen> host_screens(const host_drives& h, const std::string& start, const walk& w, mem_chain& chain) {
    mount_drives({&h.c, &h.d, &h.e, &h.f, &h.g}, h.c / start);
    std::vector<screen> seen;
    in_language shown(choose_language(w.language, nullptr, nullptr, w.lang));
    run_with_keys(
        [] {
            build_conventional_memory({"COMSPEC=C:\\COMMAND.COM"}, "C:\\BPTEST.COM");
            bp::main();
        },
        w.keys, [&](std::size_t n) {
            seen.push_back(video_now());
            if (static_cast<int>(n) == w.map_screen) chain = host_chain();
            for (const busy_key& b : w.busy)
                if (b.after == n) type_ahead(b.code == ctrl_break ? ctrl_c : b.code);
        });
    seen.push_back(video_now());
    return seen;
}

std::string dosbox_program() {
    const char* build = std::getenv("BP_BUILD_DIR");
    if (!build) return "";
    std::string p = std::string(build) + "/dos/BPTEST.COM";
    return ::access(p.c_str(), R_OK) == 0 ? p : "";
}

bool have(const char* tool) { return run_ok(std::string("command -v ") + tool + " >/dev/null 2>&1"); }

// The emulator's drives: C: the walks (with fixed figures), D: the test
// machine with its keys and screens, E: a second drive, F: the FAT image.
struct dos_drives {
    temp_dir c, d, e;
    std::string image() const { return d / "FULL.IMG"; }
    std::string hidden_image() const { return d / "HIDDEN.IMG"; }  // G:, where made
};

// The DOS side: one emulator run for all walks, each in its own copy of the
// tree (C:\W00, C:\W01, ...), its keys and screens on drive D.
// What the DOS run of a walk showed and asked of DOS.
struct dos_run {
    std::vector<screen> screens;
    dos_calls calls;
    mem_chain chain;  // as the memory map's screen shows, read by the test machine
};

dos_calls read_calls(const std::string& path) {
    std::string bytes = read_file(path);
    dos_calls out;
    auto word = [&](std::size_t at) {
        return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    for (std::size_t at = 0; at + 12 <= bytes.size(); at += 12)
        out.push_back({word(at), word(at + 2), word(at + 4), word(at + 6), word(at + 8), word(at + 10)});
    return out;
}

std::vector<dos_run> dos_screens(const dos_drives& m, const std::vector<walk>& walks, std::string& log) {
    fs::copy_file(dosbox_program(), m.d / "BPTEST.COM");
    std::ostringstream autoexec;
    autoexec << "mount c \"" << m.c.path() << "\" -size " << dos_c_size << "\nmount d \"" << m.d.path()
             << "\"\nmount e \"" << m.e.path() << "\"\nimgmount f \"" << m.image() << "\" -t floppy\n";
    if (fs::exists(m.hidden_image())) autoexec << "imgmount g \"" << m.hidden_image() << "\" -t floppy\n";
    for (std::size_t i = 0; i < walks.size(); ++i) {
        std::ofstream k(m.d / walk_file('K', i), std::ios::binary);
        auto put_word = [&](std::uint16_t code) { k.put(static_cast<char>(code & 0xFF)).put(static_cast<char>(code >> 8)); };
        for (std::size_t n = 0; n < walks[i].keys.size(); ++n) {
            put_word(walks[i].keys[n]);
            if (static_cast<int>(n + 1) == walks[i].map_screen) put_word(0xFF06);  // the chain at that wait
            for (const busy_key& b : walks[i].busy) {
                if (b.after != n) continue;
                bool mark = b.code == ctrl_break || b.code == disk_error || b.code == disk_error_no_fail;
                if (!mark) put_word(0xFF01);  // a key typed
                put_word(b.code);
            }
        }
        // A walk may leave another drive current.
        autoexec << "c:\ncd \\" << walk_dir(i) << "\n";
        if (walks[i].dos_comspec) autoexec << "set COMSPEC=" << walks[i].dos_comspec << "\n";
        if (walks[i].lang) autoexec << "set LANG=" << walks[i].lang << "\n";
        if (walks[i].language) autoexec << "set LANGUAGE=" << walks[i].language << "\n";
        autoexec << "d:\\bptest.com d:\\k" << i << ".bin d:\\s" << i << ".bin - d:\\c" << i << ".bin\n";
        if (walks[i].dos_comspec) autoexec << "set COMSPEC=Z:\\COMMAND.COM\n";
        if (walks[i].lang) autoexec << "set LANG=\n";
        if (walks[i].language) autoexec << "set LANGUAGE=\n";
    }
    autoexec << "exit\n";
    std::ofstream(m.d / "DOSBOX.CNF") << "[sdl]\noutput=surface\n[dosbox]\nmemsize=16\n[cpu]\ncore=normal\ncycles=max\n"
                                         "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
                                         "[autoexec]\n" << autoexec.str();
    std::string cmd = "cd '" + m.d.path() + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 dosbox -conf '" +
                      (m.d / "DOSBOX.CNF") + "' -noconsole >'" + (m.d / "dosbox.log") + "' 2>&1";
    int status = std::system(cmd.c_str());
    log = "dosbox exit status " + std::to_string(WEXITSTATUS(status));
    std::vector<dos_run> all;
    for (std::size_t i = 0; i < walks.size(); ++i) {
        std::string bytes = read_file(m.d / walk_file('S', i));
        dos_run run;
        for (std::size_t at = 0; at + screen_bytes_size <= bytes.size(); at += screen_bytes_size)
            run.screens.push_back(bytes.substr(at, screen_bytes_size));
        for (const dos_call& c : read_calls(m.d / walk_file('C', i))) {
            if (c.called == 0xFFFF) run.chain.push_back({c.ax, c.bx, c.cx, c.dx != 'M'});
            else run.calls.push_back(c);
        }
        all.push_back(run);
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

unsigned char char_of(const screen& s, int row, int col) {
    return static_cast<unsigned char>(s[static_cast<std::size_t>((row - 1) * screen_cols + col - 1) * 2]);
}

std::string row_text(const screen& s, int row, int col_from = 1, int col_to = screen_cols) {
    std::string out;
    for (int col = col_from; col <= col_to; ++col) out += glyph(char_of(s, row, col));
    return out;
}

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

bool figure_cell(int row, int col) { return (row == figure_rows[0] || row == figure_rows[1]) && col >= 43; }

// A figure row with each number as '#': the words around the numbers.
std::string figure_words(const screen& s, int row) {
    std::string out;
    for (int col = 43; col <= screen_cols; ++col) {
        unsigned char c = char_of(s, row, col);
        if (!is_digit(c)) out += glyph(c);
        else if (out.empty() || out.back() != '#') out += '#';
    }
    return trim_end(out);
}

// The first number on the row from the column, or -1.
long long number_at(const screen& s, int row, int col = 43) {
    for (; col <= screen_cols && !is_digit(char_of(s, row, col)); ++col) {}
    if (col > screen_cols) return -1;
    long long n = 0;
    for (; col <= screen_cols && is_digit(char_of(s, row, col)); ++col) n = n * 10 + (char_of(s, row, col) - '0');
    return n;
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

// The first differing cells of one screen, for the failure message. On the
// figure rows only the words around the numbers are compared, and the
// attributes of cells that hold no digit on either side.
std::string differences(const screen& host, const screen& dos, const std::vector<mask>& masks) {
    std::ostringstream out;
    int shown = 0;
    for (int row : figure_rows)
        if (figure_words(host, row) != figure_words(dos, row))
            out << "  row " << row << ": host '" << figure_words(host, row) << "', DOS '" << figure_words(dos, row) << "'\n";
    for (int row = 1; row <= screen_rows; ++row)
        for (int col = 1; col <= screen_cols; ++col) {
            std::size_t at = static_cast<std::size_t>(((row - 1) * screen_cols + col - 1) * 2);
            if (masked(masks, row, col)) continue;
            bool same_char = host[at] == dos[at];
            if (figure_cell(row, col)) {
                if (is_digit(char_of(host, row, col)) || is_digit(char_of(dos, row, col))) continue;
                same_char = true;  // compared as words above
            }
            if (same_char && host[at + 1] == dos[at + 1]) continue;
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

// A panel row's date and time field: "dd.mm.yy│ hh.mm", its last digit in
// column 39.
constexpr int time_col_from = 25, time_col_to = 39;

// The date and time a panel row shows, as seconds of the local clock; -1
// where the row shows none.
long shown_time(const screen& s, int row) {
    int day, month, year, hour, minute;
    std::string text;
    for (int col = time_col_from; col <= time_col_to; ++col) {
        unsigned char c = char_of(s, row, col);
        text += is_digit(c) || c == '.' ? static_cast<char>(c) : ' ';
    }
    if (std::sscanf(text.c_str(), "%d.%d.%d %d.%d", &day, &month, &year, &hour, &minute) != 5) return -1;
    std::tm t{};
    t.tm_mday = day;
    t.tm_mon = month - 1;
    t.tm_year = year + 100;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    return static_cast<long>(std::mktime(&t));
}

// An entry the walk made now shows the minute it was made on each machine,
// and the two runs are seconds apart: a row whose times differ and both lie
// within the test's run counts as the same on both.
void accept_fresh_times(const screen& host, screen& dos, std::time_t from, std::time_t to) {
    auto fresh = [&](long t) { return t >= static_cast<long>(from) - 60 && t <= static_cast<long>(to); };
    for (int row = 1; row <= screen_rows; ++row) {
        long h = shown_time(host, row), d = shown_time(dos, row);
        if (h == d || !fresh(h) || !fresh(d)) continue;
        std::size_t at = static_cast<std::size_t>(((row - 1) * screen_cols + time_col_from - 1) * 2);
        std::size_t cells = time_col_to - time_col_from + 1;
        dos.replace(at, cells * 2, host, at, cells * 2);
    }
}

// The first row that holds the text, or 0.
int row_saying(const screen& s, const std::string& text) {
    for (int row = 1; row <= screen_rows; ++row)
        if (row_text(s, row).find(text) != std::string::npos) return row;
    return 0;
}

bool shows(const std::vector<screen>& screens, const std::string& text) {
    for (const screen& s : screens)
        if (row_saying(s, text)) return true;
    return false;
}

// Both screens' rows where they differ, as text, for the failure message.
std::string rows_that_differ(const screen& host, const screen& dos) {
    std::string out;
    for (int row = 1; row <= screen_rows; ++row)
        if (row_text(host, row) != row_text(dos, row))
            out += "host " + std::to_string(row) + ": " + row_text(host, row) + "\nDOS  " + std::to_string(row) + ": " +
                   row_text(dos, row) + "\n";
    return out;
}

// The memory map's block rows (screen rows 8 to 19): segment, length in
// paragraphs (its memory control block included) and owner.
struct block_row {
    unsigned seg, length;
    std::string owner;
};

unsigned hex(const std::string& text) {
    unsigned v = 0;
    for (char c : text) {
        if (c == ' ') continue;
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) {
            ADD_FAILURE() << "not a hexadecimal number: '" << text << "'";
            return 0;
        }
        v = v * 16 + static_cast<unsigned>(d);
    }
    return v;
}

// The rows that show a block: "ssss:0000", its segment ending in column 15.
std::vector<block_row> map_blocks(const screen& s) {
    std::vector<block_row> out;
    for (int row = 8; row <= 19; ++row) {
        std::string seg = trim(row_text(s, row, 12, 15));
        if (seg.empty() || row_text(s, row, 16, 20) != ":0000") break;
        out.push_back({hex(seg), hex(row_text(s, row, 32, 35)), trim(row_text(s, row, 44, 72))});
    }
    return out;
}

// The map's rows against the chain in memory: each block's segment, length
// (the control block included, but for the last block's) and owner, row by
// row from where the two meet. The map begins at the first program's block:
// the chain's blocks before it are the system's (no program's PSP), and the
// emulator keeps blocks of its own below DOS's first, which the map shows
// leading into it. An owner's text is the same on each of its blocks, a
// free block says so, and the program's own block (its PSP, which owns
// itself) is named.
void expect_chain(const screen& s, const mem_chain& chain, const char* machine) {
    std::string rows;
    for (int row = 2; row <= 22; ++row) rows += row_text(s, row) + "\n";
    SCOPED_TRACE(std::string(machine) + "'s map:\n" + rows);
    std::vector<block_row> blocks = map_blocks(s);
    ASSERT_GE(chain.size(), 3u) << "no chain read from memory";
    std::size_t row0 = 0, block0 = 0;
    auto meet = [&] {
        for (row0 = 0; row0 < blocks.size(); ++row0)
            for (block0 = 0; block0 < chain.size(); ++block0)
                if (blocks[row0].seg == chain[block0].mcb + 1u) return true;
        return false;
    };
    ASSERT_TRUE(meet()) << "no row of the map is a block of the chain";
    for (std::size_t k = 0; k < row0; ++k) EXPECT_EQ(blocks[k].seg + blocks[k].length, blocks[k + 1].seg) << "row " << k;
    for (std::size_t j = 0; j < block0; ++j) EXPECT_NE(chain[j].owner, chain[j].mcb + 1u) << "a program's block left out";
    ASSERT_EQ(blocks.size() - row0, std::min(chain.size() - block0, 12 - row0));
    std::map<std::uint16_t, std::string> owner_text;
    bool own = false;
    for (std::size_t k = row0; k < blocks.size(); ++k) {
        SCOPED_TRACE("row " + std::to_string(k));
        const mem_block& b = chain[block0 + k - row0];
        EXPECT_EQ(blocks[k].seg, b.mcb + 1u);
        EXPECT_EQ(blocks[k].length, b.last ? b.size : b.size + 1u);
        if (b.owner == 0) {
            EXPECT_EQ(blocks[k].owner, "Free block");
            continue;
        }
        EXPECT_NE(blocks[k].owner, "Free block");
        auto [at, fresh] = owner_text.emplace(b.owner, blocks[k].owner);
        if (!fresh) {
            EXPECT_EQ(blocks[k].owner, at->second) << "owner " << b.owner;
        }
        own = own || (b.owner == b.mcb + 1 && blocks[k].owner.ends_with("BPTEST.COM"));
    }
    EXPECT_TRUE(own) << "the program's own block is not named";
}

// The map's block rows with their fields blanked (segment, length, owner):
// those are each machine's own, checked against its chain; the rest of the
// screen, attributes included, is compared as any other.
void blank_block_fields(screen& s) {
    std::size_t rows = map_blocks(s).size();
    for (std::size_t k = 0; k < rows; ++k) {
        int row = 8 + static_cast<int>(k);
        for (auto [from, to] : {std::pair{12, 20}, std::pair{32, 35}, std::pair{44, 72}})
            for (int col = from; col <= to; ++col) s[static_cast<std::size_t>(((row - 1) * screen_cols + col - 1) * 2)] = ' ';
    }
}

// Every file a copy made ("create new file" that succeeded) gets the date
// and time its source had (5700h) before it is closed, unless its copy
// failed (a call refused, a short write) and the file goes: the emulator only
// pretends to set them, so the screens cannot show it.
void expect_copies_keep_time(const dos_calls& calls) {
    for (std::size_t k = 0; k < calls.size(); ++k) {
        if ((calls[k].called >> 8) != 0x5B || calls[k].failed()) continue;
        std::uint16_t handle = calls[k].ax;
        const dos_call* source_time = nullptr;  // the last date and time read
        bool set = false, failed = false;
        for (std::size_t j = k + 1; j < calls.size(); ++j) {
            const dos_call& d = calls[j];
            failed = failed || d.failed() || ((d.called >> 8) == 0x40 && d.ax != d.cx);
            if (d.called == 0x5700 && !d.failed()) source_time = &d;
            if (d.called == 0x5701 && d.bx == handle) {
                EXPECT_TRUE(source_time && d.cx == source_time->cx && d.dx == source_time->dx)
                    << "call " << j << " sets another date and time than the source's";
                set = true;
            }
            if ((d.called >> 8) == 0x3E && d.bx == handle) {
                EXPECT_TRUE(set || failed) << "the file made by call " << k << " is closed without its source's time";
                break;
            }
        }
    }
}


// A panel row's time field written into a blank screen, as a panel shows it.
screen with_time_row(int row, const char* field) {
    screen s(static_cast<std::size_t>(screen_rows * screen_cols * 2), '\x07');
    for (std::size_t at = 0; at < s.size(); at += 2) s[at] = ' ';
    for (int i = 0; field[i]; ++i) s[static_cast<std::size_t>(((row - 1) * screen_cols + time_col_from - 1 + i) * 2)] = field[i];
    return s;
}

std::time_t local_time(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// The two runs of a walk can straddle a minute (or an hour) boundary: an
// entry made by each then shows the minute it was made in, and that must
// pass, while a time outside the run must still be told apart.
TEST(DosScreens, FreshTimesAcrossAMinuteBoundaryCountAsTheSame) {
    struct {
        const char *host, *dos;
        std::time_t from, to;
        bool same;
    } cases[] = {
        {"01.01.27\xB3 12.34", "01.01.27\xB3 12.35", local_time(2027, 1, 1, 12, 34, 50), local_time(2027, 1, 1, 12, 35, 4), true},
        {"01.01.27\xB3  9.59", "01.01.27\xB3 10.00", local_time(2027, 1, 1, 9, 59, 58), local_time(2027, 1, 1, 10, 0, 9), true},
        {"31.12.26\xB3 23.59", "01.01.27\xB3  0.00", local_time(2026, 12, 31, 23, 59, 30), local_time(2027, 1, 1, 0, 0, 20), true},
        // An entry older than the run differs for real, in its last digit too.
        {"01.01.27\xB3 12.24", "01.01.27\xB3 12.35", local_time(2027, 1, 1, 12, 34, 50), local_time(2027, 1, 1, 12, 35, 4), false},
        {"01.01.27\xB3 12.34", "01.01.27\xB3 12.33", local_time(2027, 1, 1, 12, 34, 50), local_time(2027, 1, 1, 12, 35, 4), false},
    };
    for (const auto& c : cases) {
        screen host = with_time_row(5, c.host), dos = with_time_row(5, c.dos);
        accept_fresh_times(host, dos, c.from, c.to);
        EXPECT_EQ(host == dos, c.same) << c.host << " against " << c.dos;
    }
}

TEST(DosScreens, BothBuildsShowTheSameScreens) {
    if (dosbox_program().empty()) GTEST_SKIP() << "SKIPPED: the DOS build (BP_BUILD_DIR/dos/BPTEST.COM) is not there: no g++ for 16-bit code";
    if (!have("dosbox")) GTEST_SKIP() << "SKIPPED: dosbox is not installed (scripts/deps installs it)";
    if (!have("mkfs.fat") || !have("mcopy")) GTEST_SKIP() << "SKIPPED: dosfstools or mtools is not installed (scripts/deps installs them)";
    ASSERT_TRUE(use_own_interpreter());
    // The host has no editor either: F6 must start none.
    const char* visual = std::getenv("VISUAL");
    std::string saved_visual = visual ? visual : "";
    ::setenv("VISUAL", "bp-no-such-editor", 1);
    struct restore {
        std::string value;
        bool was;
        ~restore() { was ? ::setenv("VISUAL", value.c_str(), 1) : ::unsetenv("VISUAL"); }
    } restore_visual{saved_visual, visual != nullptr};
    const std::vector<walk> ws = walks();
    host_drives h;
    dos_drives m;
    ASSERT_TRUE(h.f.on_own_fs()) << "the small disk needs a tmpfs mount (root)";
    fill_host_disk(h.f.path());
    ASSERT_TRUE(make_full_image(m.image()));
    make_hidden_disk(h.g.path());
    ASSERT_TRUE(make_hidden_image(m.hidden_image()));
    for (std::size_t i = 0; i < ws.size(); ++i) {
        make_tree({h.c / walk_dir(i), h.e.path(), h.f.path(), false}, ws[i]);
        make_tree({m.c / walk_dir(i), m.e.path(), m.image(), true}, ws[i]);
    }
    // Each ".." shows its parent's time: the same on both, whatever the clock.
    for (const temp_dir* e : {&h.e, &m.e}) fs::create_directories(*e / "INTO");
    for (const temp_dir* root : {&h.c, &m.c, &h.e, &m.e}) set_times(root->path());
    std::string log;
    std::time_t started = std::time(nullptr);
    auto dos = dos_screens(m, ws, log);
    for (std::size_t i = 0; i < ws.size(); ++i) {
        SCOPED_TRACE(ws[i].name);
        const std::string dir = walk_dir(i);
        mem_chain host_blocks;
        std::vector<screen> host = host_screens(h, dir, ws[i], host_blocks);
        ASSERT_EQ(dos[i].screens.size(), host.size()) << log << "; the DOS run showed " << dos[i].screens.size() << " screens";
        // Both sides did the same to the disk, and what the walk is for.
        EXPECT_EQ(tree(h.c / dir), tree(m.c / dir));
        if (ws[i].made) {
            EXPECT_TRUE(h.c.exists(dir + "/" + ws[i].made) && m.c.exists(dir + "/" + ws[i].made));
        }
        if (ws[i].gone) {
            EXPECT_FALSE(h.c.exists(dir + "/" + ws[i].gone) || m.c.exists(dir + "/" + ws[i].gone));
        }
        if (ws[i].kept) {
            EXPECT_EQ(h.c.read(dir + "/" + ws[i].kept), read_file(h.c / (walk_dir(0) + "/" + ws[i].kept)));
            EXPECT_EQ(m.c.read(dir + "/" + ws[i].kept), read_file(h.c / (walk_dir(0) + "/" + ws[i].kept)));
        }
        if (ws[i].check) {
            ws[i].check({h.c / dir, h.e.path(), h.f.path(), false});
            ws[i].check({m.c / dir, m.e.path(), m.image(), true});
        }
        // Every walk starts on C:, whose figures the emulator was given.
        EXPECT_EQ(number_at(dos[i].screens[0], figure_rows[0]), dos_c_total);
        EXPECT_EQ(number_at(dos[i].screens[0], figure_rows[1]), dos_c_free);
        if (ws[i].map_screen >= 0) {
            auto k = static_cast<std::size_t>(ws[i].map_screen);
            expect_chain(host[k], host_blocks, "host");
            expect_chain(dos[i].screens[k], dos[i].chain, "DOS");
            // The map stays on the screen the next pass saves as the user
            // screen, and so on the one left at exit.
            for (; k < host.size(); ++k) {
                blank_block_fields(host[k]);
                blank_block_fields(dos[i].screens[k]);
            }
        }
        EXPECT_FALSE(dos[i].calls.empty()) << "the test machine recorded no DOS call";
        expect_copies_keep_time(dos[i].calls);
        if (ws[i].calls) ws[i].calls(dos[i].calls);
        if (ws[i].box) {
            EXPECT_TRUE(shows(host, ws[i].box) && shows(dos[i].screens, ws[i].box)) << "no box: " << ws[i].box;
        }
        std::vector<mask> last_masks = ws[i].masks;
        if (ws[i].dos_says) {
            int row = row_saying(dos[i].screens.back(), ws[i].dos_says);
            EXPECT_GT(row, 0) << "the DOS run's last screen does not say: " << ws[i].dos_says;
            last_masks.push_back({row, row, 1, screen_cols});
        }
        for (std::size_t k = 0; k < host.size(); ++k) {
            accept_fresh_times(host[k], dos[i].screens[k], started, std::time(nullptr));
            std::string diff = differences(host[k], dos[i].screens[k], k + 1 == host.size() ? last_masks : ws[i].masks);
            EXPECT_EQ(diff, "") << "screen " << k << " of " << host.size() << " differs:\n" << diff << rows_that_differ(host[k], dos[i].screens[k]);
        }
    }
}

// A disk error in the middle of a copy (a floppy taken out, a sector that
// cannot be written) goes to the program's critical-error handler, which
// DOSBox never calls: the test machine hands it over as DOS does, on the
// copy's first write. The copy fails and leaves no file, the error box or
// the walk's summary says so, and the shell goes on: it makes a directory
// afterwards and ends with F10.
TEST(DosScreens, ADiskErrorFailsTheCopyAndTheShellGoesOn) {
    if (dosbox_program().empty()) GTEST_SKIP() << "SKIPPED: the DOS build (BP_BUILD_DIR/dos/BPTEST.COM) is not there: no g++ for 16-bit code";
    if (!have("dosbox")) GTEST_SKIP() << "SKIPPED: dosbox is not installed (scripts/deps installs it)";
    if (!have("mkfs.fat") || !have("mcopy")) GTEST_SKIP() << "SKIPPED: dosfstools or mtools is not installed (scripts/deps installs them)";
    using namespace bios_key;
    const std::vector<std::uint16_t> then_make = keys({{f4}, key_text("AFTER"), {enter, f10}});
    struct error_case {
        walk w;
        const char* says;     // what the screen shows after the error
        unsigned answer;      // what the handler must have answered
        const char* not_there;  // on E:, what the copy must not have left
    };
    const error_case cases[] = {
        {{.name = "F2 of a file, fail allowed",
          .keys = keys({downs(27), {f2}, key_text("E:\\ERR1.TXT"), {enter, f1}, then_make}),
          .busy = {{0, disk_error}}},
         "Нельзя копировать файл readme.txt", 3, "ERR1.TXT"},
        {{.name = "F2 of a file, only ignore allowed",
          .keys = keys({downs(27), {f2}, key_text("E:\\ERR2.TXT"), {enter, f1}, then_make}),
          .busy = {{0, disk_error_no_fail}}},
         "Нельзя копировать файл readme.txt", 0, "ERR2.TXT"},
        {{.name = "F2 of a directory: its first file",
          .keys = keys({{down, f2}, key_text("E:\\ERRDIR"), {enter, f1}, then_make}),
          .busy = {{0, disk_error}}},
         "Ошибка, оставлено: 1", 3, nullptr},
    };
    std::vector<walk> ws;
    for (const error_case& c : cases) {
        ws.push_back(c.w);
        ws.back().busy[0].after = c.w.keys.size() - then_make.size() - 2;  // the Enter that starts the copy
    }
    dos_drives m;
    ASSERT_TRUE(make_full_image(m.image()));
    for (std::size_t i = 0; i < ws.size(); ++i) make_tree({m.c / walk_dir(i), m.e.path(), m.image(), true}, ws[i]);
    std::string log;
    auto runs = dos_screens(m, ws, log);
    for (std::size_t i = 0; i < ws.size(); ++i) {
        SCOPED_TRACE(ws[i].name);
        const error_case& c = cases[i];
        const std::string dir = walk_dir(i);
        EXPECT_TRUE(shows(runs[i].screens, c.says)) << log << ": no screen says " << c.says;
        EXPECT_TRUE(m.c.exists(dir + "/AFTER")) << "the shell did not go on";
        // A screen at each key's wait and one at exit: every key was taken.
        EXPECT_EQ(runs[i].screens.size(), ws[i].keys.size() + 1) << log;
        std::vector<unsigned> answers;
        for (const dos_call& call : runs[i].calls)
            if ((call.called >> 8) == 0x24) answers.push_back(call.called & 0xFF);
        EXPECT_EQ(answers, std::vector<unsigned>{c.answer});
        if (c.not_there) EXPECT_FALSE(m.e.exists(c.not_there)) << "the failed copy left its file";
        else {
            // The failed file is gone, the other one copied whole.
            std::string from = m.c / (dir + "/ASUB"), to = m.e / "ERRDIR";
            int whole = 0;
            for (const char* name : {"INNER.TXT", "X.TXT"})
                if (fs::exists(to + "/" + name)) {
                    EXPECT_EQ(read_file(to + "/" + name), read_file(from + "/" + name));
                    ++whole;
                }
            EXPECT_EQ(whole, 1);
        }
        EXPECT_EQ(read_file(m.c / (dir + "/README.TXT")), std::string(1234, 'r'));
    }
}

// A tree deleted on DOS that holds a path longer than DOS can name: the
// summary names that path whole, as DOS spells it, over two lines broken
// after a backslash, and the directories above it stay.
TEST(DosScreens, APathTooLongForDosIsNamedWholeInTheSummary) {
    if (dosbox_program().empty()) GTEST_SKIP() << "SKIPPED: the DOS build (BP_BUILD_DIR/dos/BPTEST.COM) is not there: no g++ for 16-bit code";
    if (!have("dosbox")) GTEST_SKIP() << "SKIPPED: dosbox is not installed (scripts/deps installs it)";
    if (!have("mkfs.fat") || !have("mcopy")) GTEST_SKIP() << "SKIPPED: dosfstools or mtools is not installed (scripts/deps installs them)";
    using namespace bios_key;
    const std::uint16_t yes = key_char('y'), any = f1;
    std::vector<walk> ws = {{.name = "F5 of a chain one level deeper than DOS names",
                             .keys = keys({{down, f5, yes, yes, any}, {f10}}),
                             .setup = make_deep_chain}};
    dos_drives m;
    ASSERT_TRUE(make_full_image(m.image()));
    make_tree({m.c / walk_dir(0), m.e.path(), m.image(), true}, ws[0]);
    std::string log;
    auto runs = dos_screens(m, ws, log);
    ASSERT_EQ(runs.size(), 1u);
    for (const char* line : {"Путь длиннее 63 символов: 1", "C:\\W00\\AA00000X\\AA11111X\\AA22222X\\AA33333X\\AA44444X\\",
                             "AA55555X\\EE\\Z"})
        EXPECT_TRUE(shows(runs[0].screens, line)) << log << ": no screen says " << line;
    EXPECT_TRUE(m.c.exists(walk_dir(0) + "/AA00000X/AA11111X/AA22222X/AA33333X/AA44444X/AA55555X/EE/Z"));
}

// The program itself, BLUEPANE.COM with its BIOS key source, under FEED.COM
// (tests/dos/): a keyboard from a file beneath int 16h, which gives
// Ctrl-Break as the BIOS keyboard handler does (key 0000h in the buffer,
// int 1Bh raised). Ctrl-Break pressed as a tree copy starts stops the walk
// at its first look at the keys: the summary says so, no file of the copy is
// partial, and the shell goes on (F4 makes a directory afterwards). A key
// typed while F4 makes its directory is dropped, not typed on the command
// line.
TEST(DosScreens, TheProgramItselfTakesCtrlBreakAndDropsBusyKeysFromTheBios) {
    const char* build = std::getenv("BP_BUILD_DIR");
    std::string dir = build ? std::string(build) + "/dos/" : "";
    if (dir.empty() || ::access((dir + "BLUEPANE.COM").c_str(), R_OK) != 0 || ::access((dir + "FEED.COM").c_str(), R_OK) != 0)
        GTEST_SKIP() << "SKIPPED: the DOS build (BP_BUILD_DIR/dos/) is not there: no g++ for 16-bit code";
    if (!have("dosbox")) GTEST_SKIP() << "SKIPPED: dosbox is not installed (scripts/deps installs it)";
    using namespace bios_key;
    temp_dir c, d, e;
    make_tree({c / "W", e.path(), "", true}, walk{"tree", {}});
    fs::copy_file(dir + "BLUEPANE.COM", d / "BLUEPANE.COM");
    fs::copy_file(dir + "FEED.COM", d / "FEED.COM");
    std::vector<std::uint16_t> ks = keys({{down, f2}, key_text("E:\\BRK"), {enter}});
    ks.insert(ks.end(), {0xFF02, f1});  // Ctrl-Break as the copy starts, then the summary's key
    std::vector<std::uint16_t> then = keys({{f4}, key_text("AFTER"), {enter}});
    ks.insert(ks.end(), then.begin(), then.end());
    ks.insert(ks.end(), {0xFF01, key_char('x'), f10});
    {
        std::ofstream k(d / "K.BIN", std::ios::binary);
        for (std::uint16_t code : ks) k.put(static_cast<char>(code & 0xFF)).put(static_cast<char>(code >> 8));
    }
    std::ofstream(d / "DOSBOX.CNF") << "[sdl]\noutput=surface\n[dosbox]\nmemsize=16\n[cpu]\ncore=normal\ncycles=max\n"
                                       "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n[autoexec]\n"
                                    << "mount c \"" << c.path() << "\"\nmount d \"" << d.path() << "\"\nmount e \"" << e.path()
                                    << "\"\nset LANG=en\nd:\\feed.com d:\\k.bin d:\\s.bin\nc:\ncd \\W\nd:\\bluepane.com\n"
                                    << "echo done>d:\\done.txt\nexit\n";
    std::string cmd = "cd '" + d.path() + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 dosbox -conf '" +
                      (d / "DOSBOX.CNF") + "' -noconsole >'" + (d / "dosbox.log") + "' 2>&1";
    ASSERT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 0) << d.read("dosbox.log");
    std::string bytes = read_file(d / "S.BIN");
    std::vector<screen> screens;
    for (std::size_t at = 0; at + screen_bytes_size <= bytes.size(); at += screen_bytes_size)
        screens.push_back(bytes.substr(at, screen_bytes_size));
    EXPECT_TRUE(shows(screens, "Stopped: what was done is whole")) << "the walk was not stopped";
    if (fs::exists(e / "BRK")) {
        for (const auto& f : fs::directory_iterator(e / "BRK"))
            EXPECT_EQ(read_file(f.path()), read_file(c / ("W/ASUB/" + f.path().filename().string()))) << f.path();
    }
    EXPECT_TRUE(c.exists("W/AFTER")) << "the shell did not go on";
    EXPECT_TRUE(d.exists("DONE.TXT")) << "the program did not end";
    ASSERT_FALSE(screens.empty());
    // The last wait, F10's: the command line holds no 'x'.
    EXPECT_EQ(trim(row_text(screens.back(), 24)), "C:\\W>") << row_text(screens.back(), 24);
}

}  // namespace
}  // namespace bp::test

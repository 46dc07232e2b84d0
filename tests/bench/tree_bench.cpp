// Prints the time of F2 on a directory against `cp -r` of it on one file
// system, and of F3 across file systems against `mv`, for a tree of 10,000
// small files (100 directories of 100) and one of 10 large files; each pair
// alternated, ROUNDS times (default 3). The shell runs on the headless
// machine: the times are the walk's own, without a terminal to draw on.
// Figures only; goal: within 1.2 times the other program. TREES=small or
// large, OPS=copy or move: that part alone (all by default).
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "headless.h"
#include "host/dos/dos_drives.h"
#include "pc/keys.h"
#include "shell/main_loop.h"
#include "temp_drive.h"

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

struct tree_kind {
    const char* name;
    int dirs, files_each;
    std::size_t size;
};

void write_file(const std::string& path, const std::string& data) {
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size())) {
        std::perror(path.c_str());
        std::exit(1);
    }
    ::close(fd);
}

void make_tree(const std::string& root, const tree_kind& k) {
    std::string data(k.size, 'd');
    for (std::size_t i = 0; i < data.size(); i += 4096) data[i] = static_cast<char>('a' + i % 26);
    for (int d = 0; d < k.dirs; ++d) {
        char dir[32];
        std::snprintf(dir, sizeof dir, "/D%03d", d);
        fs::create_directories(root + dir);
        for (int f = 0; f < k.files_each; ++f) {
            char name[32];
            std::snprintf(name, sizeof name, "/F%03d.DAT", f);
            write_file(root + dir + name, data);
        }
    }
}

double seconds(auto&& f) {
    ::sync();
    auto t0 = clock_type::now();
    f();
    return std::chrono::duration<double>(clock_type::now() - t0).count();
}

void run(const std::string& cmd) {
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", cmd.c_str());
        std::exit(1);
    }
}

// The shell on drives C: (the tree's parent, T its only entry) and D:, with
// F2 or F3 on T to D:\ and F10.
void shell(std::uint16_t fkey, const std::string& c, const std::string& d) {
    std::string error;
    if (!bp::dos_setup("C=" + c + ";D=" + d, c, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    std::vector<std::uint16_t> k = {fkey};
    for (std::uint16_t key : bp::test::key_text("D:\\")) k.push_back(key);
    k.push_back(bp::bios_key::enter);
    k.push_back(bp::bios_key::f10);
    bp::test::run_with_keys([] { bp::main(); }, k);
}

void expect_whole(const std::string& dir, const tree_kind& k) {
    std::size_t n = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.file_size() == k.size) ++n;
    if (n != static_cast<std::size_t>(k.dirs * k.files_each)) {
        std::fprintf(stderr, "%s: %zu whole files, not %d\n", dir.c_str(), n, k.dirs * k.files_each);
        std::exit(1);
    }
}

void report(const char* what, const char* other, const std::vector<double>& ours, const std::vector<double>& theirs) {
    double a = 0, b = 0;
    std::printf("%-34s", what);
    for (std::size_t i = 0; i < ours.size(); ++i) {
        std::printf(" %.3f/%.3f", ours[i], theirs[i]);
        a += ours[i];
        b += theirs[i];
    }
    std::printf("  total %.3f s vs %s %.3f s: %.2fx\n", a, other, b, a / b);
}

// F2 against cp -r, both onto the same file system as the source.
void copy_round(const tree_kind& k, int rounds) {
    bp::test::temp_dir src, dst;
    make_tree(src / "T", k);
    std::vector<double> ours, theirs;
    for (int r = 0; r < rounds; ++r) {
        theirs.push_back(seconds([&] { run("cp -r '" + src / "T" + "' '" + dst / "CP" + "'"); }));
        expect_whole(dst / "CP", k);
        fs::remove_all(dst / "CP");
        ours.push_back(seconds([&] { shell(bp::bios_key::f2, src.path(), dst.path()); }));
        expect_whole(dst / "T", k);
        fs::remove_all(dst / "T");
    }
    report((std::string("F2 vs cp -r, ") + k.name).c_str(), "cp -r", ours, theirs);
}

// F3 against mv, from the disk onto a tmpfs of its own.
void move_round(const tree_kind& k, int rounds) {
    bp::test::temp_dir src;
    bp::test::temp_dir dst{std::size_t(2) << 30};
    if (!dst.on_own_fs()) {
        std::printf("F3 vs mv, %s: no tmpfs of its own (needs root)\n", k.name);
        return;
    }
    std::vector<double> ours, theirs;
    for (int r = 0; r < rounds; ++r) {
        make_tree(src / "T", k);
        theirs.push_back(seconds([&] { run("mv '" + src / "T" + "' '" + dst / "MV" + "'"); }));
        expect_whole(dst / "MV", k);
        fs::remove_all(dst / "MV");
        make_tree(src / "T", k);
        ours.push_back(seconds([&] { shell(bp::bios_key::f3, src.path(), dst.path()); }));
        expect_whole(dst / "T", k);
        if (fs::exists(src / "T")) std::printf("  (the source stayed after F3)\n");
        fs::remove_all(dst / "T");
    }
    report((std::string("F3 vs mv across file systems, ") + k.name).c_str(), "mv", ours, theirs);
}

}  // namespace

int main() {
    const char* env = std::getenv("ROUNDS");
    int rounds = env ? std::atoi(env) : 3;
    const tree_kind small{"10000 files of 100 bytes", 100, 100, 100};
    const tree_kind large{"10 files of 64 MiB", 1, 10, std::size_t(64) << 20};
    const char* trees = std::getenv("TREES");
    const char* ops = std::getenv("OPS");
    auto chosen = [](const char* which, const char* word) { return !which || std::string(which) == word; };
    std::printf("seconds, ours/theirs per round\n");
    for (const tree_kind* k : {&small, &large}) {
        if (!chosen(trees, k == &small ? "small" : "large")) continue;
        if (chosen(ops, "copy")) copy_round(*k, rounds);
        if (chosen(ops, "move")) move_round(*k, rounds);
    }
}

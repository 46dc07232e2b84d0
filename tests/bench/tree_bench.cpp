// Prints, for whole trees, the time of the shell's F2, F3 across file
// systems and F5 against the standard tools, in both directions between
// the disk (the temporary directory) and a tmpfs of its own:
//   F2  against cp -a and cp -r
//   F3  against mv, and mv followed by sync -f of the destination (the
//       shell's move is durable: its sources go only once the copies are
//       on the disk)
//   F5  against rm -r, on the disk and on the tmpfs
// for 10,000 small files in 100 directories of 100, the same in 1,000
// directories of 10, and 10 large files. Each pair is alternated (which
// goes first changes every round), ROUNDS times (default 5); printed are
// the min, median and max of the ratios shell / tool, and the medians of
// the times. The shell runs on the headless machine: the times are the
// walk's own, without a terminal to draw on. Figures only. TREES=small,
// siblings or large and OPS=copy, move or delete choose a part.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "headless.h"
#include "host/drives/dos_drives.h"
#include "pc/keys.h"
#include "shell/main_loop.h"
#include "temp_drive.h"

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

struct tree_kind {
    const char* name;
    const char* key;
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
        std::snprintf(dir, sizeof dir, "/D%04d", d);
        fs::create_directories(root + dir);
        for (int f = 0; f < k.files_each; ++f) {
            char name[32];
            std::snprintf(name, sizeof name, "/F%03d.DAT", f);
            write_file(root + dir + name, data);
        }
    }
    ::sync();
}

double seconds(const std::function<void()>& f) {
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

std::string q(const std::string& path) { return "'" + path + "'"; }

// The shell on drives C: (the tree's parent, T its only entry) and D:; the
// keys of one action on T, then F10.
void shell(const std::vector<std::uint16_t>& action, const std::string& c, const std::string& d) {
    std::string error;
    if (!bp::dos_setup("C=" + c + ";D=" + d, c, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    std::vector<std::uint16_t> k = action;
    k.push_back(bp::bios_key::f10);
    bp::test::run_with_keys([] { bp::main(); }, k);
}

std::vector<std::uint16_t> to_d(std::uint16_t fkey) {
    std::vector<std::uint16_t> k = {fkey};
    for (std::uint16_t key : bp::test::key_text("D:\\")) k.push_back(key);
    k.push_back(bp::bios_key::enter);
    return k;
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

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void report(const std::string& what, const std::vector<double>& ours, const std::vector<double>& theirs) {
    std::vector<double> ratio;
    for (std::size_t i = 0; i < ours.size(); ++i) ratio.push_back(ours[i] / theirs[i]);
    std::printf("%-58s min %.2f  median %.2f  max %.2f   (%.3f s vs %.3f s)\n", what.c_str(),
                *std::min_element(ratio.begin(), ratio.end()), median(ratio),
                *std::max_element(ratio.begin(), ratio.end()), median(ours), median(theirs));
    std::fflush(stdout);
}

// One comparison: before each timed run prepare() sets the trees up and
// after it check() looks at the result; ours and theirs take turns first.
struct pair_of {
    std::function<void()> prepare, ours, theirs, check_ours, check_theirs;
};

void compare(const std::string& what, const pair_of& p, int rounds) {
    std::vector<double> ours, theirs;
    for (int r = 0; r < rounds; ++r) {
        for (int turn = 0; turn < 2; ++turn) {
            bool our_turn = (turn == 0) == (r % 2 == 0);
            p.prepare();
            if (our_turn) {
                ours.push_back(seconds(p.ours));
                p.check_ours();
            } else {
                theirs.push_back(seconds(p.theirs));
                p.check_theirs();
            }
        }
    }
    report(what, ours, theirs);
}

struct places {
    const bp::test::temp_dir& from;
    const bp::test::temp_dir& to;
    const char* name;
};

void copy_part(const tree_kind& k, const places& p, int rounds) {
    make_tree(p.from / "T", k);
    auto clear = [&] { fs::remove_all(p.to / "T"); fs::remove_all(p.to / "CP"); ::sync(); };
    for (const char* tool : {"cp -a", "cp -r"}) {
        compare(std::string("F2 vs ") + tool + ", " + k.name + ", " + p.name,
                {clear, [&] { shell(to_d(bp::bios_key::f2), p.from.path(), p.to.path()); },
                 [&] { run(std::string(tool) + " " + q(p.from / "T") + " " + q(p.to / "CP")); },
                 [&] { expect_whole(p.to / "T", k); }, [&] { expect_whole(p.to / "CP", k); }},
                rounds);
    }
    clear();
    fs::remove_all(p.from / "T");
}

void move_part(const tree_kind& k, const places& p, int rounds) {
    auto prepare = [&] {
        for (const char* n : {"T", "MV"}) fs::remove_all(p.to / n);
        fs::remove_all(p.from / "T");
        make_tree(p.from / "T", k);
    };
    auto ours = [&] { shell(to_d(bp::bios_key::f3), p.from.path(), p.to.path()); };
    auto check_ours = [&] {
        expect_whole(p.to / "T", k);
        if (fs::exists(p.from / "T")) std::printf("  (the source stayed after F3)\n");
    };
    auto check_mv = [&] { expect_whole(p.to / "MV", k); };
    compare(std::string("F3 vs mv, ") + k.name + ", " + p.name,
            {prepare, ours, [&] { run("mv " + q(p.from / "T") + " " + q(p.to / "MV")); }, check_ours, check_mv},
            rounds);
    compare(std::string("F3 vs mv + sync -f, ") + k.name + ", " + p.name,
            {prepare, ours,
             [&] { run("mv " + q(p.from / "T") + " " + q(p.to / "MV") + " && sync -f " + q(p.to / "MV")); },
             check_ours, check_mv},
            rounds);
    prepare();
    fs::remove_all(p.from / "T");
}

void delete_part(const tree_kind& k, const bp::test::temp_dir& on, const char* name, int rounds) {
    auto gone = [&] {
        if (fs::exists(on / "T")) std::printf("  (the tree stayed)\n");
    };
    compare(std::string("F5 vs rm -r, ") + k.name + ", " + name,
            {[&] { make_tree(on / "T", k); },
             [&] { shell({bp::bios_key::f5, bp::test::key_char('y'), bp::test::key_char('y')}, on.path(), on.path()); },
             [&] { run("rm -r " + q(on / "T")); }, gone, gone},
            rounds);
}

}  // namespace

int main() {
    const char* env = std::getenv("ROUNDS");
    int rounds = env ? std::atoi(env) : 5;
    const tree_kind kinds[] = {{"100 x 100 files of 100 B", "small", 100, 100, 100},
                               {"1000 x 10 files of 100 B", "siblings", 1000, 10, 100},
                               {"10 files of 64 MiB", "large", 1, 10, std::size_t(64) << 20}};
    const char* trees = std::getenv("TREES");
    const char* ops = std::getenv("OPS");
    auto chosen = [](const char* which, const char* word) { return !which || std::string(which) == word; };
    bp::test::temp_dir disk;
    bp::test::temp_dir tmpfs{std::size_t(3) << 30};
    if (!tmpfs.on_own_fs()) {
        std::printf("no tmpfs of its own (needs root): nothing measured\n");
        return 0;
    }
    const places ways[] = {{disk, tmpfs, "disk -> tmpfs"}, {tmpfs, disk, "tmpfs -> disk"}};
    std::printf("ratios shell / tool over %d alternated rounds; median times in ()\n", rounds);
    for (const tree_kind& k : kinds) {
        if (!chosen(trees, k.key)) continue;
        for (const places& p : ways) {
            if (chosen(ops, "copy")) copy_part(k, p, rounds);
            if (chosen(ops, "move")) move_part(k, p, rounds);
        }
        if (chosen(ops, "delete")) {
            delete_part(k, disk, "on the disk", rounds);
            delete_part(k, tmpfs, "on the tmpfs", rounds);
        }
    }
}

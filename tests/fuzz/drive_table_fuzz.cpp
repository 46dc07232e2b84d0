// The drive table (BLUEPANEL_DRIVES), any text, over a small tree of real
// directories. The input is a choice of start directory (its first byte),
// the table up to a line break ('@' stands for the tree's root), then a DOS
// path. Properties:
// - the table is taken exactly when every item is a letter, '=' and an
//   absolute path to a directory, no letter twice and at least one item;
//   a refusal says why;
// - taken, each letter's root is its directory resolved, and the current
//   directory is the start directory (on a drive that holds it, or on a
//   drive of its own);
// - a DOS path names, if anything, a host path inside a drive's root, with
//   no step up or aside in it.
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "host/drives/dos_drives.h"
#include "host/dos/dos_machine.h"

namespace {

namespace fs = std::filesystem;
using namespace bp::dosfs;

// The tree, made once for the run and removed at its end.
struct tree {
    std::string root;
    std::vector<std::string> starts;
    tree() {
        std::string base = (fs::temp_directory_path() / "bp-fuzz-drives-XXXXXX").string();
        FUZZ_CHECK(::mkdtemp(base.data()) != nullptr);
        root = real(base);
        for (const char* d : {"a", "b/c", "with space", "Long Directory Name/deeper", "ПАПКА"})
            fs::create_directories(root + "/" + d);
        fs::create_directory_symlink("a", root + "/link");
        FUZZ_CHECK(std::system(("touch '" + root + "/file' '" + root + "/a/x.txt'").c_str()) == 0);
        starts = {root, root + "/a", root + "/b/c", root + "/Long Directory Name/deeper", root + "/ПАПКА"};
    }
    ~tree() { fs::remove_all(root); }
    static std::string real(const std::string& p) {
        char buf[PATH_MAX];
        return ::realpath(p.c_str(), buf) ? std::string(buf) : std::string{};
    }
};

const tree& fixture() {
    static tree t;
    return t;
}

bool is_dir(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What the table should give: the resolved root of each letter, or nothing
// when it is refused.
bool expected_roots(const std::string& text, std::string (&roots)[drive_count]) {
    std::stringstream in(text.empty() ? std::string("C=/") : text);
    bool any = false;
    for (std::string item; std::getline(in, item, ';');) {
        if (item.empty()) continue;
        if (item.size() < 3 || item[1] != '=' || item[2] != '/') return false;
        char c = item[0];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z' || !roots[c - 'A'].empty()) return false;
        std::string dir = item.substr(2);
        if (!is_dir(dir)) return false;
        roots[c - 'A'] = tree::real(dir);
        any = true;
    }
    return any;
}

bool inside(const std::string& root, const std::string& path) {
    return root == "/" || path == root || path.compare(0, root.size() + 1, root + "/") == 0;
}

void check_dos_path(const std::string& path) {
    std::string host;
    if (!bp::dos_host_path(path.c_str(), host)) return;
    const dos_machine& m = the_machine();
    bool in_a_drive = false;
    for (const drive& d : m.drives) in_a_drive |= d.mounted && inside(d.root, host);
    FUZZ_CHECK(in_a_drive);
    std::stringstream steps(host);
    for (std::string s; std::getline(steps, s, '/');) FUZZ_CHECK(s != "." && s != "..");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 4096) return 0;
    const tree& t = fixture();
    std::string in(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (in.find('\0') != std::string::npos) return 0;  // no environment variable holds one
    const std::string& start = t.starts[data[0] % t.starts.size()];
    std::size_t cut = in.find('\n');
    std::string table = in.substr(0, cut), path = cut == std::string::npos ? "" : in.substr(cut + 1);
    for (std::size_t at; (at = table.find('@')) != std::string::npos;) table.replace(at, 1, t.root);

    std::string roots[drive_count], error;
    bool want = expected_roots(table, roots);
    bool got = bp::dos_setup(table, start, error);
    if (!got) {
        FUZZ_CHECK(!error.empty());
        // Taken but refused only when the start directory needs a drive of
        // its own and every letter from C is given.
        bool letters_left = false;
        for (int d = 2; d < drive_count; ++d) letters_left |= roots[d].empty();
        FUZZ_CHECK(!want || !letters_left);
        return 0;
    }
    FUZZ_CHECK(want);
    const dos_machine& m = the_machine();
    for (int d = 0; d < drive_count; ++d)
        if (!roots[d].empty()) FUZZ_CHECK(m.drives[d].mounted && m.drives[d].root == roots[d]);
    FUZZ_CHECK(m.current_drive >= 0 && m.drives[m.current_drive].mounted);
    FUZZ_CHECK(tree::real(bp::dos_host_cwd()) == start);

    // Paths are walked only where every drive lies in the tree: the whole
    // host is no place for a fuzzer to wander.
    for (const drive& d : m.drives)
        if (d.mounted && !inside(t.root, d.root)) return 0;
    check_dos_path(path);
    return 0;
}

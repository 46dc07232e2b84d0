// Prints the time the file viewer takes to open a file of 4 GB (a sparse
// file on the host: its blocks are read as the disk gives them) and to
// show its end, each from the key to the next key wait, with the whole
// shell running headless: a file of one long run of zeros (no line feed
// anywhere) and one of text lines at both ends, in the text and the hex
// view. Best and median of seven runs each.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "pc/keys.h"
#include "shell_run.h"
#include "temp_drive.h"

namespace {

using clock_type = std::chrono::steady_clock;
constexpr long long four_gb = 4LL << 30;

bool make_sparse(const std::string& path, bool with_lines) {
    int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    if (fd < 0 || ::ftruncate(fd, four_gb) != 0) return false;
    if (with_lines) {
        std::string lines;
        for (int i = 0; i < 100; ++i) lines += "a line of text number " + std::to_string(i) + "\n";
        bool ok = ::pwrite(fd, lines.data(), lines.size(), 0) == static_cast<ssize_t>(lines.size()) &&
                  ::pwrite(fd, lines.data(), lines.size(), four_gb - static_cast<long long>(lines.size())) ==
                      static_cast<ssize_t>(lines.size());
        if (!ok) return false;
    }
    return ::close(fd) == 0;
}

struct figures {
    std::vector<double> open_ms, end_ms;
    std::string title, last_row;  // what the viewer showed at its end, so that the figures are its
};

// Alt-F3, then End (after F4 for the hex view): the time from handing
// each key out to the next wait.
void one_run(bool hex, figures& f) {
    using namespace bp::bios_key;
    std::vector<std::uint16_t> keys = hex ? std::vector<std::uint16_t>{alt_f3, f4, end, esc, f10}
                                          : std::vector<std::uint16_t>{alt_f3, end, esc, f10};
    std::vector<clock_type::time_point> at;
    bp::test::run_with_keys([] { bp::main(); }, keys, [&](std::size_t i) {
        at.push_back(clock_type::now());
        if (i == keys.size() - 2) {
            f.title = bp::test::screen_text(1);
            f.last_row = bp::test::screen_text(24);
        }
    });
    auto ms = [&](std::size_t k) { return std::chrono::duration<double, std::milli>(at[k + 1] - at[k]).count(); };
    f.open_ms.push_back(ms(0));
    f.end_ms.push_back(ms(hex ? 2 : 1));
}

void print(const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::printf("  %-6s best %7.3f ms   median %7.3f ms\n", what, v.front(), v[v.size() / 2]);
}

}  // namespace

int main() {
    struct kind {
        const char* name;
        bool lines, hex;
    } kinds[] = {
        {"4 GB of zeros, text view", false, false},
        {"4 GB of zeros, hex view", false, true},
        {"4 GB, text lines at both ends, text view", true, false},
    };
    for (const kind& k : kinds) {
        bp::test::temp_dir d;
        if (!make_sparse(d / "big.dat", k.lines)) {
            std::perror("sparse file");
            return 1;
        }
        bp::test::mount_drives({&d}, d.path());
        figures f;
        for (int r = 0; r < 7; ++r) one_run(k.hex, f);
        std::printf("%s (%lld bytes):\n", k.name, four_gb);
        print("open", f.open_ms);
        print("End", f.end_ms);
        std::printf("  shown: [%s]\n         [%s]\n", f.title.c_str(), f.last_row.c_str());
    }
    return 0;
}

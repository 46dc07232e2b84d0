// How long the directory reader's search takes over the first 1500 entries
// of a big directory, next to "ls -l" over the same directory. Every name is
// long, so every entry needs an alias: the worst case for the name table.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/dos_drives.h"
#include "pc/dos.h"

namespace {

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point t0) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
}

double best_of(int runs, auto&& what) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto t0 = clock_type::now();
        what();
        times.push_back(ms_since(t0));
    }
    return *std::min_element(times.begin(), times.end());
}

// What the directory reader does: "*.*" with 0x34, at most 1500 entries.
int read_like_the_panel() {
    bp::ffblk b{};
    int n = 0;
    for (int rc = bp::findfirst("*.*", &b, 0x34); rc == 0 && n < 1500; rc = bp::findnext(&b)) ++n;
    return n;
}

void bench(int entries) {
    char tmpl[] = "/tmp/bpbenchXXXXXX";
    std::string dir = ::mkdtemp(tmpl);
    char name[64];
    for (int i = 0; i < entries; ++i) {
        std::snprintf(name, sizeof name, "/document_%06d.txt", i);
        int fd = ::open((dir + name).c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0) ::close(fd);
    }
    std::string error;
    if (!bp::dos_setup("C=" + dir, dir, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    int got = 0;
    double search = best_of(5, [&] { got = read_like_the_panel(); });
    std::string ls = "ls -l '" + dir + "' >/dev/null";
    double listing = best_of(5, [&] {
        if (std::system(ls.c_str()) != 0) std::fprintf(stderr, "ls failed\n");
    });
    std::printf("%7d entries: findfirst/findnext of %d entries %8.2f ms   ls -l %8.2f ms\n", entries,
                got, search, listing);
    std::filesystem::remove_all(dir);
}

}  // namespace

int main() {
    bench(1500);
    bench(100000);
}

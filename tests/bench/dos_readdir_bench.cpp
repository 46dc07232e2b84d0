// What Enter on a big directory costs: the panel's refresh, which reads
// every entry into the entry array, next to the raw name read ("ls -U" for
// a million names, "ls -f" below) and to "ls -l", alternated in one run and
// repeated. The first read of a directory (no alias given yet) is shown
// apart from the later ones; peak and kept memory are read from the kernel,
// also per entry. Every name is long, so every entry needs an alias; with
// "short" as the first size argument the names are 8.3 names instead.
//
// Usage: dos_readdir_bench [rounds] [sizes...]; the directories are made
// under $BP_BENCH_DIR, else /dev/shm, else /tmp.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/drives/dos_drives.h"
#include "host/names/dos_names.h"
#include "host/names/dos_names_testing.h"
#include "panel/refresh.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "shell/state.h"
#include "shell_on_drive.h"

namespace {

using clock_type = std::chrono::steady_clock;

double ms_of(auto&& what) {
    auto t0 = clock_type::now();
    what();
    return std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
}

struct figures {
    std::vector<double> ms;
    double median() const {
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
    void print(const char* what) const {
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        std::printf("    %-34s min %9.2f  median %9.2f  max %9.2f ms\n", what, v.front(), median(), v.back());
    }
};

// Kilobytes the process holds now, and at most since the last reset.
long status_kb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size());
    return -1;
}

void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

bool short_names = false;

// What Enter does once it has changed the directory: the refresh.
int read_like_the_panel() {
    bp::out_curdir();
    return bp::numfile;
}

std::string bench_root() {
    for (const char* d : {static_cast<const char*>(std::getenv("BP_BENCH_DIR")), "/dev/shm", "/tmp"})
        if (d && ::access(d, W_OK) == 0) return d;
    return "/tmp";
}

std::string make_dir(int entries) {
    std::string tmpl = bench_root() + "/bpbenchXXXXXX";
    std::string dir = ::mkdtemp(tmpl.data());
    char name[64];
    for (int i = 0; i < entries; ++i) {
        std::snprintf(name, sizeof name, short_names ? "/D%07d.TXT" : "/document_%07d.txt", i);
        int fd = ::open((dir + name).c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0) ::close(fd);
    }
    ::mkdir((dir + "/small").c_str(), 0755);
    return dir;
}

void run(const std::string& cmd) {
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", cmd.c_str());
}

void time_listing(int entries, int rounds) {
    std::string dir = make_dir(entries);
    bench::shell_on_drive(dir);
    const char* raw_flag = entries >= 1000000 ? "-U" : "-f";
    std::string raw = std::string("ls ") + raw_flag + " '" + dir + "' >/dev/null";
    std::string longer = "ls -l '" + dir + "' >/dev/null";
    figures later, cached, raw_read, long_read;
    int got = 0;
    long base_kb = status_kb("VmRSS:");
    reset_peak();
    double first = ms_of([&] { got = read_like_the_panel(); });
    long peak_kb = status_kb("VmHWM:");
    long shown_kb = status_kb("VmRSS:");
    // Leaving it: the panel reads a small directory; what stays is the
    // cached listing and the aliases given.
    bp::chdir("SMALL");
    read_like_the_panel();
    bp::chdir("..");
    long kept_kb = status_kb("VmRSS:");
    for (int r = 0; r < rounds; ++r) {
        raw_read.ms.push_back(ms_of([&] { run(raw); }));
        bp::dosfs::forget_listings();
        later.ms.push_back(ms_of([&] { got = read_like_the_panel(); }));
        cached.ms.push_back(ms_of([&] { read_like_the_panel(); }));
        long_read.ms.push_back(ms_of([&] { run(longer); }));
    }
    std::printf("%d entries, %s names (%d listed by the panel, \"SMALL\" among them), %d rounds alternated:\n",
                entries, short_names ? "8.3" : "long", got, rounds);
    std::printf("    %-34s %9.2f ms\n", "bluepanel first read", first);
    later.print("bluepanel later reads (uncached)");
    cached.print("bluepanel reads from the cache");
    raw_read.print((std::string("ls ") + raw_flag + " >/dev/null").c_str());
    long_read.print("ls -l >/dev/null");
    std::printf("    ratio later / ls %s %.2f   first / ls %s %.2f   later / ls -l %.2f\n", raw_flag,
                later.median() / raw_read.median(), raw_flag, first / raw_read.median(),
                later.median() / long_read.median());
    std::printf("    memory: %ld KB before, peak %ld KB during the first read (+%ld), %ld KB kept after "
                "leaving (+%ld)\n",
                base_kb, peak_kb, peak_kb - base_kb, kept_kb, kept_kb - base_kb);
    std::printf("    per entry: peak %.1f bytes, %.1f while shown, %.1f kept after leaving\n",
                1024.0 * (peak_kb - base_kb) / entries, 1024.0 * (shown_kb - base_kb) / entries,
                1024.0 * (kept_kb - base_kb) / entries);
    std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    std::vector<int> sizes;
    int from = 2;
    if (argc > 2 && std::string(argv[2]) == "short") short_names = true, ++from;
    for (int i = from; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {1500, 100000, 1000000};
    for (int n : sizes) time_listing(n, rounds);
}

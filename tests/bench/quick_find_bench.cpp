// Prints the time each key of a search by typing takes in a directory of a
// million entries, from the key handed to the shell to its next wait (the
// panel drawn): once with names that DOS takes as they are (f0000000.dat),
// once with long host names, which the panel shows as aliases and the
// search matches by their host names. The slowest keys are a letter that
// nothing begins with and a match near the end: each reads every name.
// BP_BENCH_DIR=dir makes the two directories there once and keeps them for
// the next run (making a million files takes a minute).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "headless.h"
#include "host/drives/dos_drives.h"
#include "shell/main_loop.h"
#include "temp_drive.h"

namespace {

using clock_type = std::chrono::steady_clock;

void fill(const std::string& d, int n, const char* form) {
    if (::access((d + "/.filled").c_str(), F_OK) == 0) return;
    for (int i = 0; i < n; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, form, i);
        int fd = ::open((d + "/" + name).c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0) ::close(fd);
    }
    int fd = ::open((d + "/.filled").c_str(), O_CREAT | O_WRONLY, 0644);  // a dot name: not listed
    if (fd >= 0) ::close(fd);
}

// Where a directory of the benchmark stands: kept under BP_BENCH_DIR, else
// made for the run.
struct bench_dir {
    bp::test::temp_dir made;
    std::string path;
    explicit bench_dir(const char* name) {
        const char* keep = std::getenv("BP_BENCH_DIR");
        path = keep ? std::string(keep) + "/" + name : made.path();
        if (keep) ::mkdir(path.c_str(), 0755);
    }
};

std::uint16_t alt(char c) { return static_cast<std::uint16_t>(bp::test::key_char(c) & 0xFF00); }

struct timed_key {
    const char* what;
    std::uint16_t code;
};

void time_keys(const char* title, const std::string& dir, const std::vector<timed_key>& ks) {
    std::string error;
    if (!bp::dos_setup("C=" + dir, dir, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    std::vector<std::uint16_t> codes;
    for (const timed_key& k : ks) codes.push_back(k.code);
    codes.push_back(bp::bios_key::esc);  // its wait ends the last key timed
    std::vector<clock_type::time_point> at;
    bp::test::run_with_keys([] { bp::main(); }, codes, [&](std::size_t) { at.push_back(clock_type::now()); });
    std::printf("%s\n", title);
    for (std::size_t i = 0; i + 1 < at.size() && i < ks.size(); ++i)
        std::printf("  %-44s %8.2f ms\n", ks[i].what,
                    std::chrono::duration<double, std::milli>(at[i + 1] - at[i]).count());
}

}  // namespace

int main() {
    constexpr int n = 1000000;
    using bp::test::key_char;
    const std::uint16_t bs = bp::bios_key::backspace, again = bp::bios_key::ctrl_s;
    {
        bench_dir d("short");
        fill(d.path, n, "f%07d.dat");
        time_keys("1 000 000 entries, f0000000.dat ... f0999999.dat:", d.path,
                  {{"Alt-F (the first entry after the cursor)", alt('f')},
                   {"0", key_char('0')},
                   {"9 (far down: f0900000)", key_char('9')},
                   {"9", key_char('9')},
                   {"q (nothing begins so: every name read)", key_char('q')},
                   {"Ctrl-S (the next match)", again},
                   {"Backspace", bs}});
    }
    {
        bench_dir d("long");
        fill(d.path, n, "a long host name %07d.text");
        time_keys("1 000 000 entries, a long host name 0000000.text ... (aliases):", d.path,
                  {{"Alt-A (the first entry after the cursor)", alt('a')},
                   {"space (only the host names begin so)", key_char(' ')},
                   {"l", key_char('l')},
                   {"q (nothing begins so: every host name read)", key_char('q')},
                   {"Ctrl-S (the next match)", again},
                   {"Backspace", bs},
                   {"q again (the host names' starts kept)", key_char('q')},
                   {"l (the entry found still begins so)", key_char('l')}});
    }
    return 0;
}

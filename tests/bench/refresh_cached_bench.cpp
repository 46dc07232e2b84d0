// The panel refresh of 1500 and 100,000 entries twice: right after the
// directory was filled (its listing is read afresh on every refresh), and
// once the directory has been left alone for a few seconds, so that the
// directory reader may keep its listing between refreshes.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "panel/refresh.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "shell/state.h"
#include "temp_drive.h"

namespace {

using clock_type = std::chrono::steady_clock;

void fill(const bp::test::temp_dir& d, int n) {
    for (int i = 0; i < n; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "file%06d.txt", i);
        int fd = ::open((d / name).c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0) ::close(fd);
    }
}

double best_refresh_ms(int runs) {
    double best = 1e9;
    for (int r = 0; r < runs; ++r) {
        auto t0 = clock_type::now();
        bp::out_curdir();
        double ms = std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
        if (ms < best) best = ms;
    }
    return best;
}

void mount(const bp::test::temp_dir& d) {
    std::string error;
    if (!bp::dos_setup("C=" + d.path(), d.path(), error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    bp::machine_reset();
    bp::init_shell_state();
    bp::textattr(0x17);
}

}  // namespace

int main() {
    for (int n : {1500, 100000}) {
        bp::test::temp_dir d;
        fill(d, n);
        mount(d);
        double fresh = best_refresh_ms(5);
        ::sleep(3);
        double settled = best_refresh_ms(5);
        std::printf("%7d entries: refresh just after filling %8.2f ms   after 3 s %8.2f ms\n", n, fresh,
                    settled);
    }
    return 0;
}

// Prints the time of one refresh of the panel for directories of 1500 and of
// 100,000 entries, next to `ls -l` on the same directories: the first
// refresh, which reads every name of the directory, and the best of the
// next five, which find the directory's names already known.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/drives/dos_drives.h"
#include "panel/refresh.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "shell/state.h"
#include "best_of.h"
#include "shell_on_drive.h"
#include "temp_drive.h"

namespace {

void fill(const bp::test::temp_dir& d, int n) {
    for (int i = 0; i < n; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "file%06d.txt", i);
        int fd = ::open((d / name).c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0) ::close(fd);
    }
}

using bench::best_of;

struct refresh_times {
    double first, again;
};

refresh_times refresh_ms(const bp::test::temp_dir& d) {
    bench::shell_on_drive(d.path());
    refresh_times t;
    t.first = best_of(1, [] { bp::out_curdir(); });
    t.again = best_of(5, [] { bp::out_curdir(); });
    return t;
}

double ls_ms(const bp::test::temp_dir& d) {
    std::string cmd = "ls -l '" + d.path() + "' >/dev/null";
    return best_of(5, [&] {
        if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "ls failed\n");
    });
}

}  // namespace

int main() {
    for (int n : {1500, 100000}) {
        bp::test::temp_dir d;
        fill(d, n);
        ::sleep(1);  // the directory has settled, as one a user opens has
        refresh_times r = refresh_ms(d);
        double l = ls_ms(d);
        std::printf("%7d entries: first refresh %8.2f ms   next %8.2f ms   ls -l %8.2f ms\n", n, r.first,
                    r.again, l);
    }
    return 0;
}

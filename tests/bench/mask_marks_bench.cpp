// Prints the time of a mask (keypad + and -) and of keypad * over a listing
// of a million entries: once over an entry array of 8.3 names, which
// measures the matching alone, and once over a real directory of long host
// names, where every entry is an alias and a mask that its alias does not
// match reads the host name behind it. Usage: mask_marks_bench [ENTRIES].
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/drives/dos_drives.h"
#include "panel/refresh.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "shell/mask_marks.h"
#include "shell/state.h"
#include "best_of.h"
#include "shell_on_drive.h"
#include "temp_drive.h"

namespace {

using bench::best_of;

// Each mask from no marks, and keypad * over the files; the best of five.
void time_masks(const char* what) {
    const char* const masks[] = {"*.c", "*.c;*.h", "a?.txt", "*.json", "*.*"};
    std::printf("%s, %d entries:\n", what, bp::numfile);
    for (const char* m : masks) {
        long left = 0;
        double ms = best_of(5, [&] {
            bp::num_ins = 0;
            left = bp::remark(m, bp::mark_by_mask);
        });
        std::printf("  + %-10s %8.2f ms  (%d marked, %ld left unmarked)\n", m, ms, bp::num_ins, left);
    }
    double ms = best_of(5, [] {
        bp::num_ins = 0;
        bp::remark(nullptr, bp::invert_files);
    });
    std::printf("  *            %8.2f ms\n", ms);
}

// An entry array as the reader leaves it, without a directory behind it.
void synthetic(int n) {
    static const char* const ext[] = {"C", "H", "DAT", "TXT", "JSO"};
    bp::files = static_cast<bp::ffblk*>(std::calloc(static_cast<std::size_t>(n), sizeof(bp::ffblk)));
    for (int i = 0; i < n; ++i) {
        std::snprintf(bp::files[i].ff_name, sizeof bp::files[i].ff_name, "F%07d.%.3s", i % 10000000, ext[i % 5]);
        bp::files[i].ff_attrib = bp::FA_ARCH;
    }
    bp::numfile = n;
    time_masks("entry array of 8.3 names");
    std::free(bp::files);
    bp::files = nullptr;
}

void host_directory(int n) {
    static const char* const ext[] = {"c", "h", "json", "txt", "markdown"};
    bp::test::temp_dir d;
    for (int i = 0; i < n; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "a_long_source_name_%07d.%s", i, ext[i % 5]);
        int fd = ::open((d / name).c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0) ::close(fd);
    }
    bench::shell_on_drive(d.path());
    bp::out_curdir();
    time_masks("host directory of long names (every entry an alias)");
}

}  // namespace

int main(int argc, char** argv) {
    int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    synthetic(n);
    host_directory(n);
    return 0;
}

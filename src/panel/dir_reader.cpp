#include "panel/dir_reader.h"

#include <cerrno>
#include <cstring>

#include "pc/cp866.h"
#include "pc/machine.h"
#include "shell/state.h"
#include "ui/window.h"

namespace bp {

int f_dir;

namespace {
ffblk scratch;  // DOS keeps its search state in here between calls

// A directory that cannot be read ends its search with an error instead of
// "no more files"; the user hears of it once, not at every refresh.
void report_unreadable(bool failed) {
    static bool told;
    if (failed && !told) prerr("Дисковая ошибка"_866);
    told = failed;
}

}  // namespace

int get_dir() {
    int n = 100;
    const int blk_size = sizeof(ffblk);
    int numfiles = 0;
    if (f_dir) free(files);
    else f_dir = 1;
    files = static_cast<ffblk*>(calloc(100, blk_size));
    if (!files) return 0;
    int nomatch = findfirst("*.*", &scratch, 0x34);
    while (nomatch == 0) {
        if (std::strcmp(scratch.ff_name, ".") != 0) {
            // The block's size is a 16-bit number: 1500 records are all it holds.
            if (numfiles == max_entries) break;
            if (numfiles + 1 > n) {
                ffblk* grown = static_cast<ffblk*>(realloc(files, static_cast<std::size_t>(n + 50) * blk_size));
                if (!grown) break;
                files = grown;
                n += 50;
            }
            files[numfiles++] = scratch;
        }
        nomatch = findnext(&scratch);
    }
    report_unreadable(nomatch != 0 && errno != ENMFILE_DOS && errno != ENOENT_DOS);
    return numfiles;
}

}  // namespace bp

#include "panel/dir_reader.h"

#include <cerrno>
#include <cstring>

#include "pc/attributes.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/texts.h"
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
    if (failed && !told) prerr(tx(text::disk_error));
    told = failed;
}

// The notice a long read shows over the panel until the panel is drawn,
// centred in the panel and as wide as its text.
constexpr int notice_row = 12, panel_width = 40;
char under_notice[2 * panel_width];
int notice_left, notice_width;
bool notice_shown;

void show_reading_notice() {
    const char* notice = tx(text::reading_directory);
    int len = static_cast<int>(std::strlen(notice));
    notice_width = len < panel_width ? len : panel_width;
    notice_left = (panel_width - notice_width) / 2 + 1;
    text_info was;
    gettextinfo(&was);
    gettext(notice_left, notice_row, notice_left + notice_width - 1, notice_row, under_notice);
    window(1, 1, 80, 25);
    gotoxy(notice_left, notice_row);
    textattr(attr::dialog);
    cprintf("%.*s", notice_width, notice);
    window(was.winleft, was.wintop, was.winright, was.winbottom);
    gotoxy(was.curx, was.cury);
    textattr(was.attribute);
    notice_shown = true;
    present();
}

}  // namespace

void slow_read_begin() { set_slow_read(show_reading_notice); }

void slow_read_end() {
    set_slow_read(nullptr);
    if (notice_shown) puttext(notice_left, notice_row, notice_left + notice_width - 1, notice_row, under_notice);
    notice_shown = false;
}

int get_dir() {
    int n = 100;
    const int blk_size = sizeof(ffblk);
    int numfiles = 0;
    if (f_dir) free(files);
    else f_dir = 1;
    files = static_cast<ffblk*>(calloc(100, blk_size));
    if (!files) return 0;
    // The whole read is timed, the entries' own details with the names.
    slow_read_begin();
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
    bool failed = nomatch != 0 && errno != ENMFILE_DOS && errno != ENOENT_DOS;
    slow_read_end();
    report_unreadable(failed);
    return numfiles;
}

}  // namespace bp

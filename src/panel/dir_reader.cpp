#include "panel/dir_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/attributes.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/texts.h"
#include "shell/hidden_entries.h"
#include "shell/state.h"
#include "ui/window.h"

namespace bp {

int f_dir;

namespace {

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

namespace {

// Room for more records: half again on a big listing, so that a million
// entries cost a few dozen moves, not twenty thousand; 50 where memory is
// short; never past the machine's bound.
bool grow(int& room, int bound) {
    for (int step = room / 2;; step = 50) {
        int want = room + (step > 50 ? step : 50);
        if (want > bound) want = bound;
        if (auto* grown = static_cast<ffblk*>(realloc(files, static_cast<std::size_t>(want) * sizeof(ffblk)))) {
            files = grown;
            room = want;
            return true;
        }
        if (step <= 50) return false;
    }
}

long left_out;  // entries of the last read past the machine's bound

}  // namespace

// Told again only when the count changes (another directory, or this one
// changed): a refresh of the same listing says nothing new.
void report_unlisted() {
    static long told;
    long was = told;
    told = left_out;
    if (left_out == 0 || left_out == was) return;
    char text[64];
    std::snprintf(text, sizeof text, tx(text::entries_not_listed), left_out);
    prerr(text);
}

int get_dir() {
    int room = 100;
    int numfiles = 0;
    left_out = 0;
    const int bound = dir_entries_max();
    if (f_dir) free(files);
    else f_dir = 1;
    files = static_cast<ffblk*>(calloc(100, sizeof(ffblk)));
    if (!files) return 0;
    // The whole read is timed, the entries' own details with the names.
    slow_read_begin();
    ffblk scratch;  // DOS keeps its search state in here between calls
    int nomatch = findfirst("*.*", &scratch, listing_attrib());
    while (nomatch == 0) {
        if (std::strcmp(scratch.ff_name, ".") != 0) {
            if (numfiles == room && (numfiles == bound || !grow(room, bound))) ++left_out;
            else files[numfiles++] = scratch;
        }
        nomatch = findnext(&scratch);
    }
    bool failed = nomatch != 0 && errno != ENMFILE_DOS && errno != ENOENT_DOS;
    slow_read_end();
    report_unreadable(failed);
    return numfiles;
}

}  // namespace bp

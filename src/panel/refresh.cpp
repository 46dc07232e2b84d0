#include "panel/refresh.h"

#include <cstdio>
#include <cstring>

#include "panel/dir_reader.h"
#include "panel/panel.h"
#include "pc/attributes.h"
#include "pc/console.h"
#include "pc/texts.h"
#include "shell/state.h"
#include "ui/window.h"

namespace bp {

namespace {

constexpr int pane_path_width = 36;  // columns 45 to 80
constexpr int title_path_width = 38;  // 40 columns less the blank on each side
constexpr int host_name_row = 10;     // a row the pane leaves blank

void pane_line(int col, int row) {
    gotoxy(col, row);
    clreol();
}

// A removed current directory has already been moved up by DOS when the
// query fails, so a second query gives the directory now shown.
void read_current_dir() {
    if (getcurdir(0, dirr) == 0) return;
    prerr(tx(text::disk_error));
    char again[64];
    if (getcurdir(0, again) == 0) std::strcpy(dirr, again);
}

}  // namespace

void shorten_path(const char* path, int width, char* out, int out_size) {
    int len = static_cast<int>(std::strlen(path));
    if (len <= width || width < 8) {
        std::snprintf(out, static_cast<std::size_t>(out_size), "%.*s", width < len ? width : len, path);
        return;
    }
    // "X:\..." then the tail from a backslash, or the last characters.
    const char* head = "...";
    int keep = width - 3 - 3;
    const char* tail = path + len - keep;
    const char* cut = std::strchr(tail, '\\');
    if (cut && cut[1]) tail = cut;
    std::snprintf(out, static_cast<std::size_t>(out_size), "%.3s%s%s", path, head, tail);
}

void cut_name(const char* name, int width, char* out, int out_size) {
    int len = static_cast<int>(std::strlen(name));
    if (len <= width || width < 8) {
        std::snprintf(out, static_cast<std::size_t>(out_size), "%.*s", width < len ? width : len, name);
        return;
    }
    // The end holds the extension and, in a run of similar names, what
    // tells them apart as often as the start does: both stay.
    int tail = width / 3, head = width - 3 - tail;
    std::snprintf(out, static_cast<std::size_t>(out_size), "%.*s...%s", head, name, name + len - tail);
}

void put_host_name() {
    char name[256] = "";  // a host name may be 255 bytes
    if (numfile != 0) host_name(files[curfile].ff_name, name, sizeof name);
    char shown[64];
    cut_name(name, pane_path_width, shown, sizeof shown);
    textattr(attr::panel);
    pane_line(45, host_name_row);
    cputs(shown);
}

void put_title() {
    char shown[64];
    shorten_path(full_path, title_path_width, shown, sizeof shown);
    int len = static_cast<int>(std::strlen(shown));
    gotoxy((40 - len) / 2 < 1 ? 1 : (40 - len) / 2, 1);
    cprintf(" %s ", shown);
}

void put_story_path() {
    char shown[64];
    shorten_path(paths, pane_path_width, shown, sizeof shown);
    pane_line(45, 19);
    cputs(shown);
}

void print_info(int disk, const char* full_path, int numfile) {
    pane_line(43, 2);
    cprintf("Current disk : %c", 'A' + disk);
    dfree dt;
    getdfree(static_cast<unsigned char>(disk + 1), &dt);
    unsigned long long unit = dt.df_sclus == 0xFFFF ? 0 : 1ull * dt.df_sclus * dt.df_bsec;
    pane_line(43, 3);
    cprintf(tx(text::disk_size), 'A' + disk, unit * dt.df_total);
    pane_line(45, 4);
    cprintf("free space %lu.", unit * dt.df_avail);
    pane_line(43, 6);
    cputs("Current path :");
    char shown[64];
    shorten_path(full_path, pane_path_width, shown, sizeof shown);
    pane_line(45, 7);
    cputs(shown);
    // The root has no "..": there every entry counts.
    int count = std::strlen(full_path) <= 3 ? numfile : numfile - 1;
    pane_line(43, 8);
    cprintf(tx(text::path_count), static_cast<unsigned long>(count < 0 ? 0 : count));
    pane_line(43, 9);
    if (show_hidden) cputs(tx(text::hidden_shown));
    pane_line(43, 17);
    cputs("Story path :");
    put_story_path();
}

void out_curdir() {
    textattr(attr::panel);  // a refresh may follow another, which left the prompt's colour
    put_win(mode);
    curdisk = getdisk();
    read_current_dir();
    numfile = get_dir();
    first_file = curfile = num_ins = 0;
    last_file = sel_num_file(first_file, mode, numfile);
    putdir(first_file, last_file, mode);
    std::snprintf(full_path, sizeof full_path, "%c%s%.60s", 'A' + curdisk, s, dirr);
    pos = static_cast<int>(std::strlen(full_path)) + 2;
    put_title();
    print_info(curdisk, full_path, numfile);
    gotoxy(1, 24);
    textattr(attr::command_row);
    clreol();
    cprintf("%s>", full_path);
    report_unlisted();
}

}  // namespace bp

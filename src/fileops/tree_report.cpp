#include "fileops/tree_report.h"

#include <cstdio>
#include <cstring>

#include "pc/attributes.h"
#include "pc/console.h"
#include "pc/dos_tree.h"
#include "pc/keyboard.h"
#include "pc/keys.h"
#include "pc/machine.h"
#include "ui/box_mouse.h"
#include "ui/window.h"

namespace bp {

tree_totals tree_total, tree_done;
bool tree_stopped;

namespace {

struct skip_count {
    long count;
    char first[13];
};
skip_count skips[skip_kinds];
// The first paths too long for DOS, whole (a DOS path of 63 characters and
// a name); the rest are counted.
constexpr int deep_listed = 3, deep_path_size = 64 + 1 + 13;
char deep_paths[deep_listed][deep_path_size];
text progress_verb;
// The screen goes out at most this often for small files: each at once
// would cost more than the file.
constexpr std::uint32_t present_ms = 40;
std::uint32_t presented_at, polled_at;
bool presented, polled;  // since the window opened
char current[13];  // the name the line shows

// The summary's line of each kind, in the order of skip_kind.
constexpr text skip_labels[skip_kinds] = {text::skipped_exists, text::skipped_read_only, text::skipped_special,
                                          text::skipped_deep,   text::skipped_failed,    text::skipped_dir_kept,
                                          text::skipped_unseen};

// The window of a question, as wide as the longest line any count can
// make, and a line centred in it (rows 3 and 4: the frame's top is row 2).
void open_question() { make_window(9, 8, 72, 13, attr::dialog); }
void centre(int row, const char* line) {
    gotoxy((64 - static_cast<int>(std::strlen(line))) / 2 + 1, row);
    cputs(line);
}

// Kilobytes, a started one counted whole, so that a small file shows.
unsigned long kb(std::uint64_t bytes) { return static_cast<unsigned long>((bytes + 1023) >> 10); }

void show_line(const char* name, std::uint64_t bytes) {
    // Padded to the frame, so that a shorter line leaves nothing behind.
    char line[72];
    std::snprintf(line, sizeof line, tx(text::tree_progress), tx(progress_verb), name, tree_done.files,
                  tree_total.files, kb(bytes), kb(tree_total.bytes));
    gotoxy(6, 3);
    cprintf("%-64.64s", line);  // within the frame whatever the figures
}

// Within a large file: its bytes so far on top of the files done.
void show_bytes(std::uint64_t done) {
    show_line(current, tree_done.bytes + done);
    present();
}

// The line says what the wait is for, and how long it has been.
void show_syncing(std::uint32_t ms) {
    char line[72];
    std::snprintf(line, sizeof line, tx(text::tree_syncing), static_cast<unsigned long>(ms / 1000));
    gotoxy(6, 3);
    cprintf("%-64.64s", line);
    present();
}

}  // namespace

const tree_hooks tree_reports = {&tree_total, &tree_done, tree_skip, progress_show, tree_cancelled, show_syncing};

void tree_begin() {
    std::memset(skips, 0, sizeof skips);
    tree_total = tree_totals{};
    tree_done = tree_totals{};
    tree_stopped = false;
    polled = false;
}

void tree_skip(skip_kind kind, const char* name) {
    long n = skips[kind].count++;
    if (kind == skip_deep && n < deep_listed) std::snprintf(deep_paths[n], deep_path_size, "%s", name);
    else if (n == 0) std::snprintf(skips[kind].first, sizeof skips[kind].first, "%s", name);
}

// Rows 9 to 13: one line inside the frame, row 3 of the window.
void progress_open(text verb) {
    progress_verb = verb;
    set_tree_progress(show_bytes);
    make_window(5, 9, 75, 13, attr::dialog);
    gotoxy(6, 3);
    cputs(tx(text::tree_counting));
    presented = polled = false;
    present();
}

void progress_show(const char* name, std::uint64_t size) {
    std::snprintf(current, sizeof current, "%s", name);
    show_line(name, tree_done.bytes);
    std::uint32_t now = clock_ms();
    if (size < (1UL << 20) && presented && now - presented_at < present_ms) return;
    presented = true;
    presented_at = now;
    present();
}

void progress_close() {
    set_tree_progress(nullptr);
    close_window();
}

bool tree_cancelled() {
    // A walk held meanwhile (stopped by a signal) looks at once when it
    // goes on, its clock having gone on.
    std::uint32_t now = clock_ms();
    if (tree_stopped || (polled && now - polled_at < walk_poll_ms)) return tree_stopped;
    polled = true;
    polled_at = now;
    // Keys that come while the walk is busy are no answer to anything, as
    // the key cycle's drain of them says: only Esc and Ctrl-C mean something.
    while (!tree_stopped && kbhit()) {
        int k = bioskey(0);
        if (k == bios_key::esc || (k & 0xFF) == 0x03) tree_stopped = true;
    }
    return tree_stopped;
}

namespace {

constexpr int summary_width = 60;  // columns 6 to 65 of the box

// A long path over lines of the box, broken after a backslash where it can.
int path_lines(const char* path, int row, bool draw) {
    int len = static_cast<int>(std::strlen(path)), lines = 0;
    for (int at = 0; at < len; ++lines) {
        int take = len - at <= summary_width - 2 ? len - at : summary_width - 2;
        for (int k = take; at + take < len && k > summary_width / 2; --k)
            if (path[at + k - 1] == '\\') {
                take = k;
                break;
            }
        if (draw) {
            gotoxy(8, row + lines);
            cprintf("%.*s", take, path + at);
        }
        at += take;
    }
    return lines;
}

// The lines the paths too long for DOS take, drawn from row on when draw:
// as many whole paths as budget lines hold, the rest counted.
int deep_lines(int row, bool draw, int budget) {
    long count = skips[skip_deep].count, shown = 0;
    int lines = 0;
    for (; shown < deep_listed && shown < count; ++shown) {
        int need = path_lines(deep_paths[shown], 0, false);
        if (lines + need + (shown + 1 < count ? 1 : 0) > budget) break;
        if (draw) path_lines(deep_paths[shown], row + lines, true);
        lines += need;
    }
    if (count > shown) {
        if (draw) {
            gotoxy(8, row + lines);
            cprintf(tx(text::deep_more), count - shown);
        }
        ++lines;
    }
    return lines;
}

}  // namespace

void tree_summary() {
    int lines = tree_stopped ? 1 : 0;
    for (const skip_count& s : skips) lines += s.count > 0;
    if (lines == 0) return;
    // The box ends by row 24, which a terminal of 24 rows shows too.
    const int deep_budget = 13 - lines;
    if (skips[skip_deep].count > 0) lines += deep_lines(0, false, deep_budget);
    // The frame: rows 2 and 5 + lines; a line of each kind, a blank row, the prompt.
    make_window(8, 6, 72, 11 + lines, attr::dialog);
    gotoxy(28, 2);
    cputs(tx(text::summary_title));
    int row = 3;
    char line[64];
    for (int k = 0; k < skip_kinds; ++k) {
        if (skips[k].count == 0) continue;
        if (k == skip_deep) std::snprintf(line, sizeof line, "%s: %ld", tx(skip_labels[k]), skips[k].count);
        else std::snprintf(line, sizeof line, "%s: %ld (%s)", tx(skip_labels[k]), skips[k].count, skips[k].first);
        gotoxy(6, row++);
        cputs(line);
        if (k == skip_deep) row += deep_lines(row, true, deep_budget);
    }
    if (tree_stopped) {
        gotoxy(6, row++);
        cputs(tx(text::tree_stopped));
    }
    gotoxy((65 - 13) / 2 + 1, row + 1);  // centred as in the error box
    cputs("Press any key");
    bioskey(0);
    close_window();
}

bool ask_delete_tree(const char* name, const tree_totals& holds) {
    char line[72];
    open_question();
    std::snprintf(line, sizeof line, tx(text::delete_tree_first), name);
    centre(3, line);
    std::snprintf(line, sizeof line, tx(text::delete_tree_second), holds.files, holds.dirs);
    centre(4, line);
    bool yes = yes_or_no();
    close_window();
    return yes;
}

// Any key answers: only 'y' lets them go.
bool ask_read_only(long count, bool move) {
    char line[72];
    open_question();
    std::snprintf(line, sizeof line, tx(move ? text::read_only_move : text::read_only_delete), count);
    centre(3, line);
    bool yes = (bioskey(0) & 0xFF) == 'y';
    close_window();
    return yes;
}

bool yes_or_no() {
    int ch;
    do ch = yes_no_key();  // typed, or clicked on the question's Y/N
    while (ch != 'y' && ch != 'n' && ch != 0x1B);
    return ch == 'y';
}

}  // namespace bp

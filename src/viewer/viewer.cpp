/*
 * Shows one file full screen until a key ends it, then puts the screen and console state back.
 * Each pass of the loop fills the row table (text view only), draws, and lets one key change
 * view_top, view_left or the view. The movements read the table of the screen just drawn, so it
 * must match view_top when a key is handled.
 */
#include "viewer/viewer.h"

#include <cerrno>

#include "pc/console.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/keys.h"
#include "pc/machine.h"
#include "pc/texts.h"
#include "ui/window.h"
#include "viewer/view_draw.h"
#include "viewer/view_file.h"
#include "viewer/view_lines.h"
#include "viewer/view_search.h"
#include "viewer/view_state.h"

namespace bp {

bool view_hex;
long view_top;
long view_rows_at[view_rows + 1];
int view_left;
long match_at;
int match_len;

// Rows past the end of the file all hold view_size; the extra last entry is where the next page
// starts.
void fill_rows() {
    view_rows_at[0] = view_top;
    for (int r = 1; r <= view_rows; ++r) {
        long s = view_rows_at[r - 1];
        view_rows_at[r] = s < view_size ? next_line(s) : view_size;
    }
}

namespace {

constexpr long page_bytes = long{view_rows} * hex_width;
constexpr int max_left = static_cast<int>(line_cap);

// The first byte of the last screen: its last row holds the file's end.
long end_top() {
    if (view_hex) {
        // The size is rounded up to whole rows: 1000 bytes give 1008, less a page of 368 is 640,
        // and the last row starts at 992.
        long rows_end = (view_size + hex_width - 1) / hex_width * hex_width;
        return rows_end > page_bytes ? rows_end - page_bytes : 0;
    }
    long t = view_size;
    for (int r = 0; r < view_rows && t > 0; ++r) t = prev_line(t);
    return t;
}

// Whether a row follows the last one shown.
bool more_below() { return view_hex ? view_top + page_bytes < view_size : view_rows_at[view_rows] < view_size; }

void line_down() {
    if (!more_below()) return;
    view_top = view_hex ? view_top + hex_width : view_rows_at[1];
}

void line_up() {
    if (view_top == 0) return;
    // In hex view_top is a multiple of 16, so a step back from a nonzero top cannot pass 0.
    view_top = view_hex ? view_top - hex_width : prev_line(view_top);
}

void page_down() {
    if (!more_below()) return;
    long last = end_top();
    long next = view_hex ? view_top + page_bytes : view_rows_at[view_rows];
    // Stops at the last full screen, and never moves back when the top is already beyond it. In
    // hex with 1000 bytes, a top of 320 would go to 688 but is held at 640.
    view_top = next < last ? next : last > view_top ? last : view_top;
}

void page_up() {
    if (view_hex) {
        view_top = view_top > page_bytes ? view_top - page_bytes : 0;
        return;
    }
    for (int r = 0; r < view_rows && view_top > 0; ++r) view_top = prev_line(view_top);
}

void switch_view() {
    view_hex = !view_hex;
    // Each view needs its own kind of top: byte 100 becomes 96 in hex, while text goes back to the
    // start of the line.
    view_top = view_hex ? view_top - view_top % hex_width : line_of(view_top);
}

// A match found: its row comes first on the screen, its column in sight.
void show_match() {
    if (view_hex) {
        view_top = match_at - match_at % hex_width;
        return;
    }
    view_top = line_of(match_at);
    int column = line_cells(0, view_top, match_at);
    // Leaves 20 to 39 columns before the match once the text is shifted: column 130 gives 120 - 20
    // = 100, so the match stands 30 cells in.
    view_left = column < screen_cols - column_step ? 0 : column / column_step * column_step - column_step;
}

// One key of the viewer; false when it ends the viewer.
bool view_key(int key) {
    switch (key) {
    case bios_key::esc: case bios_key::f10: return false;
    case bios_key::down: line_down(); break;
    case bios_key::up: line_up(); break;
    case bios_key::pgdn: page_down(); break;
    case bios_key::pgup: page_up(); break;
    case bios_key::home: view_top = 0; view_left = 0; break;
    // The size is taken again first, since end_top counts back from it.
    case bios_key::end: view_resize(); view_top = end_top(); break;
    case bios_key::left: view_left = view_left > column_step ? view_left - column_step : 0; break;
    // From 0 in steps of 20 this key gets as far as 4080; the hex rows do not use view_left.
    case bios_key::right: if (!view_hex && view_left + column_step <= max_left) view_left += column_step; break;
    case bios_key::f4: switch_view(); break;
    case bios_key::f7: if (search_asked()) show_match(); break;
    case bios_key::f8: if (search_next()) show_match(); break;
    default: break;
    }
    return true;
}

}  // namespace

void view_file(const char* name) {
    char shown[256];
    host_name(name, shown, sizeof shown);
    auto* saved = static_cast<texel_struct*>(malloc(screen_rows * screen_cols * sizeof(texel_struct)));
    if (!saved || !view_open(name)) {  // no room for the screen is a file not read, too
        if (saved) free(saved);
        prerr_about(tx(errno == ENOENT_DOS ? text::file_gone : text::view_cannot_read), name);
        return;
    }
    text_info before;
    gettextinfo(&before);
    // Saved only after the file has opened and before the first drawing, so it is the caller's
    // screen that comes back.
    gettext(1, 1, screen_cols, screen_rows, saved);
    view_hex = false;
    view_top = 0;
    view_left = 0;
    match_at = -1;
    search_forget();
    for (;;) {
        if (!view_hex) fill_rows();
        draw_view(shown);
        drop_busy_keys();  // a held key moves once a screen, and leaves no backlog
        if (!view_key(bioskey(0))) break;
    }
    view_close();
    puttext(1, 1, screen_cols, screen_rows, saved);
    free(saved);
    window(before.winleft, before.wintop, before.winright, before.winbottom);
    textattr(before.attribute);
    gotoxy(before.curx, before.cury);
}

}  // namespace bp

#include "viewer/view_draw.h"

#include <cstdio>

#include "pc/attributes.h"
#include "pc/console.h"
#include "pc/file_text.h"
#include "pc/texts.h"
#include "pc/video.h"
#include "viewer/view_file.h"
#include "viewer/view_state.h"

namespace bp {

namespace {

constexpr int tab_width = 8;

// Cells go straight into the video buffer: a control character shows as
// the adapter's picture of it and does nothing.
void put_cell(int row, int col, unsigned char ch, unsigned char attr) {
    (*screen_ptr)[row][col] = {ch, attr};
}

void clear_row(int row, unsigned char attr) {
    for (int col = 0; col < screen_cols; ++col) put_cell(row, col, ' ', attr);
}

unsigned char attr_of(long pos) {
    return match_at >= 0 && pos >= match_at && pos < match_at + match_len ? attr::cursor_bar : attr::panel;
}

unsigned percent_shown() {
    long past = view_hex ? view_top + long{view_rows} * hex_width : view_rows_at[view_rows];
    if (view_size == 0 || past >= view_size) return 100;
    // Without a product that a long on DOS could not hold.
    long p = view_size >= 100 ? past / (view_size / 100) : past * 100 / view_size;
    return static_cast<unsigned>(p < 99 ? p : 99);  // 100 is for the end alone
}

constexpr int place_col = 48;  // the place (label, first byte shown, size, percent), after 46 of the name

void draw_title(const char* name) {
    char place[48];
    std::snprintf(place, sizeof place, tx(text::view_position),
                  tx(view_hex ? text::view_hex_label : text::view_text_label), view_top, view_size, percent_shown());
    textattr(attr::dialog);
    gotoxy(1, 1);
    clreol();
    cprintf(" %.45s", name);  // up to the place
    gotoxy(place_col, 1);
    cputs(place);
}

}  // namespace

// Walks a line's cells from start up to end: drawn on the screen row (from
// the column view_left on), or only counted where row is 0. The column
// reached is where the byte end stands.
int line_cells(int row, long start, long end) {
    int col = 0;
    for (long p = start; p < end && (row == 0 || col < view_left + screen_cols);) {
        int avail;
        const unsigned char* s = view_span(p, &avail);
        if (!s || s[0] == '\n') break;
        if (s[0] == '\r' && p + 2 == end && view_byte(p + 1) == '\n') break;  // a DOS line end
        int used = 1, cells = 1;
        unsigned char shown = ' ';
        if (s[0] == '\t') {
            cells = tab_width - col % tab_width;
        } else {
            // A character may reach into the next block: its bytes are copied.
            unsigned char bytes[8];
            int n = 0;
            for (int b; n < 8 && p + n < end && (b = view_byte(p + n)) >= 0; ++n) bytes[n] = static_cast<unsigned char>(b);
            used = file_char(bytes, n, &shown);
        }
        for (; cells > 0; --cells, ++col)
            if (row && col >= view_left && col < view_left + screen_cols) put_cell(row, col - view_left, shown, attr_of(p));
        p += used;
    }
    return col;
}

namespace {

void draw_text_rows() {
    for (int r = 0; r < view_rows; ++r) {
        clear_row(r + 1, attr::panel);
        if (view_rows_at[r] < view_size) line_cells(r + 1, view_rows_at[r], view_rows_at[r + 1]);
    }
}

constexpr char hex_digits[] = "0123456789ABCDEF";

void put_hex(int row, int col, unsigned b, unsigned char attr) {
    put_cell(row, col, static_cast<unsigned char>(hex_digits[b >> 4]), attr);
    put_cell(row, col + 1, static_cast<unsigned char>(hex_digits[b & 15]), attr);
}

// The offset in 10 digits, the 16 bytes in hex, then as characters.
void draw_hex_rows() {
    constexpr int bytes_col = 12, chars_col = bytes_col + 3 * hex_width + 1;
    for (int r = 0; r < view_rows; ++r) {
        int row = r + 1;
        clear_row(row, attr::panel);
        long at = view_top + long{r} * hex_width;
        if (at >= view_size) continue;
        unsigned long off = static_cast<unsigned long>(at);
        for (int d = 9; d >= 0; --d, off >>= 4) put_cell(row, d, static_cast<unsigned char>(hex_digits[off & 15]), attr::panel);
        for (int k = 0; k < hex_width && at + k < view_size; ++k) {
            int b = view_byte(at + k);
            if (b < 0) break;
            unsigned char a = attr_of(at + k);
            put_hex(row, bytes_col + 3 * k, static_cast<unsigned>(b), a);
            put_cell(row, chars_col + k, static_cast<unsigned char>(b), a);
        }
    }
}

// The labels of F1 to F10; text::count for none.
constexpr text bar_labels[10] = {text::count,         text::count, text::count, text::view_hex_label,
                                 text::count,         text::count, text::view_search_label,
                                 text::view_next_label, text::count, text::view_quit_label};

void draw_key_bar() {
    gotoxy(1, 25);
    textattr(attr::key_bar);
    clreol();
    for (int k = 1; k <= 10; ++k) {
        gotoxy(8 * (k - 1), 25);  // column 0 is ignored: F1 starts at column 1
        textattr(attr::key_number);
        if (k < 10) putch('0' + k);
        else cputs("10");
        textattr(attr::key_bar);
        text label = bar_labels[k - 1];
        if (label == text::view_hex_label && view_hex) label = text::view_text_label;
        if (label != text::count) cputs(tx(label));
    }
}

}  // namespace

void draw_view(const char* name) {
    window(1, 1, screen_cols, screen_rows);
    draw_title(name);
    if (view_hex) draw_hex_rows();
    else draw_text_rows();
    draw_key_bar();
    gotoxy(1, 25);
}

}  // namespace bp

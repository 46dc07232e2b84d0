/*
 * Emulates a text console by writing character and attribute pairs straight into the video buffer.
 * One shared state holds the window, the cursor and the current attribute. Text output passes
 * through put_one, which handles control codes, wraps at the window's right edge and scrolls at
 * its bottom. gettext and puttext bypass all that: they copy whole-screen rectangles and leave the
 * cursor alone.
 */
#include "pc/console.h"

#include <cstring>

#include "pc/keyboard.h"

namespace bp {

namespace {

struct console_state {
    int left = 1, top = 1, right = screen_cols, bottom = screen_rows;  // screen, 1-based
    int x = 1, y = 1;                                                  // window-relative
    unsigned char attr = 0x07;
    unsigned beeps = 0;
};

console_state con;

int win_width() { return con.right - con.left + 1; }
int win_height() { return con.bottom - con.top + 1; }

// Takes 1-based screen positions and does no range check; callers stay inside the screen because
// window accepts only valid rectangles and gotoxy only positions within them.
texel_struct& cell(int screen_x, int screen_y) { return (*screen_ptr)[screen_y - 1][screen_x - 1]; }

void blank_row(int screen_y, int from_x, int to_x) {
    for (int x = from_x; x <= to_x; ++x) cell(x, screen_y) = {' ', con.attr};
}

// Rows are copied from the top down, so each one is read before it is overwritten. A window one
// row high is just blanked.
void scroll_up() {
    for (int y = con.top; y < con.bottom; ++y)
        for (int x = con.left; x <= con.right; ++x) cell(x, y) = cell(x, y + 1);
    blank_row(con.bottom, con.left, con.right);
}

// Keeps the column: text needs a 13 as well as a 10 to start at the left of the next row.
void line_feed() {
    if (con.y < win_height()) ++con.y;
    else scroll_up();
}

void put_one(unsigned char c) {
    switch (c) {
    case 7: ++con.beeps; return;
    // Backspace moves the cursor without erasing, and stops at the window's left edge.
    case 8: if (con.x > 1) --con.x; return;
    case 10: line_feed(); return;
    case 13: con.x = 1; return;
    default: break;
    }
    cell(con.left + con.x - 1, con.top + con.y - 1) = {c, con.attr};
    // The wrap happens at once, not at the next character, so writing the window's bottom right
    // cell scrolls the window.
    if (++con.x > win_width()) {
        con.x = 1;
        line_feed();
    }
}

bool valid_rect(int l, int t, int r, int b) {
    return 1 <= l && l <= r && r <= screen_cols && 1 <= t && t <= b && b <= screen_rows;
}

}  // namespace

void window(int left, int top, int right, int bottom) {
    if (!valid_rect(left, top, right, bottom)) return;
    con.left = left;
    con.top = top;
    con.right = right;
    con.bottom = bottom;
    con.x = con.y = 1;
}

// A position outside the window is ignored, not clamped, so text that follows goes on from the old
// cursor.
void gotoxy(int x, int y) {
    if (x < 1 || y < 1 || x > win_width() || y > win_height()) return;
    con.x = x;
    con.y = y;
}

int wherex() { return con.x; }
int wherey() { return con.y; }

void textattr(int attr) { con.attr = static_cast<unsigned char>(attr); }

int putch(int c) {
    put_one(static_cast<unsigned char>(c));
    return static_cast<unsigned char>(c);
}

// Returns the last byte written, or 0 for an empty string.
int cputs(const char* s) {
    if (!s) s = "(null)";
    unsigned char last = 0;
    for (; *s; ++s) put_one(last = static_cast<unsigned char>(*s));
    return last;
}

int cprintf_args(const char* fmt, std::initializer_list<fmt_arg> args) {
    std::string text = format_text(fmt, args);
    for (char c : text) put_one(static_cast<unsigned char>(c));
    return static_cast<int>(text.size());
}

void clrscr() {
    for (int y = con.top; y <= con.bottom; ++y) blank_row(y, con.left, con.right);
    con.x = con.y = 1;
}

void clreol() { blank_row(con.top + con.y - 1, con.left + con.x - 1, con.right); }

// dest must have room for width times height cells, stored row by row; columns 1 to 10 of two rows
// take 20.
int gettext(int left, int top, int right, int bottom, void* dest) {
    if (!valid_rect(left, top, right, bottom) || !dest) return 0;
    auto* out = static_cast<texel_struct*>(dest);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) *out++ = cell(x, y);
    return 1;
}

int puttext(int left, int top, int right, int bottom, const void* src) {
    if (!valid_rect(left, top, right, bottom) || !src) return 0;
    auto* in = static_cast<const texel_struct*>(src);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) cell(x, y) = *in++;
    return 1;
}

void gettextinfo(text_info* r) {
    r->winleft = static_cast<unsigned char>(con.left);
    r->wintop = static_cast<unsigned char>(con.top);
    r->winright = static_cast<unsigned char>(con.right);
    r->winbottom = static_cast<unsigned char>(con.bottom);
    r->attribute = con.attr;
    r->normattr = 0x07;
    r->currmode = 3;  // 80-column colour text
    r->screenheight = screen_rows;
    r->screenwidth = screen_cols;
    r->curx = static_cast<unsigned char>(con.x);
    r->cury = static_cast<unsigned char>(con.y);
}

// Window edge and cursor both count from 1, hence the 2: a window starting at column 10 with the
// cursor at 1 gives 10 + 1 - 2 = 9.
void console_cursor(int& col, int& row) {
    col = con.left + con.x - 2;
    row = con.top + con.y - 2;
}

void console_set_cursor(int col, int row) {
    // The window is reset first because gotoxy counts from its corner. This also homes the cursor,
    // so a position off the screen leaves it at the top left.
    window(1, 1, screen_cols, screen_rows);
    gotoxy(col + 1, row + 1);
}

unsigned console_beeps() { return con.beeps; }

// The beep count returns to 0 too, so a count remembered from before the reset no longer compares.
void console_reset() { con = console_state{}; }

}  // namespace bp

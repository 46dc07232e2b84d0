// The text console: a window on the video buffer with a cursor and a current
// attribute. Positions are 1-based and relative to the window; window,
// gettext and puttext take whole-screen positions.
#pragma once
#include "pc/format.h"
#include "pc/video.h"

namespace bp {

struct text_info {
    unsigned char winleft, wintop, winright, winbottom;
    unsigned char attribute, normattr;
    unsigned char currmode;
    unsigned char screenheight, screenwidth;
    unsigned char curx, cury;  // relative to the window
};

void window(int left, int top, int right, int bottom);
void gotoxy(int x, int y);
int wherex();
int wherey();
void textattr(int attr);
int putch(int c);
int cputs(const char* s);
void clrscr();
void clreol();
int gettext(int left, int top, int right, int bottom, void* dest);
int puttext(int left, int top, int right, int bottom, const void* src);
void gettextinfo(text_info* r);

int cprintf_args(const char* fmt, std::initializer_list<fmt_arg> args);

template <class... A>
int cprintf(const char* fmt, const A&... args) {
    return cprintf_args(fmt, {fmt_arg(args)...});
}

// The hardware cursor in whole-screen cells, 0-based; the terminal view shows
// it there, and a child's output starts there.
void console_cursor(int& col, int& row);
// Places the cursor at a whole-screen cell, 0-based, with the window reset to
// the whole screen (a child leaves the console so).
void console_set_cursor(int col, int row);
// Number of beeps (putch of 7) so far; the view sounds them.
unsigned console_beeps();
// Whole screen, attribute 0x07, cursor at (1, 1): the state at power-on.
void console_reset();

}  // namespace bp

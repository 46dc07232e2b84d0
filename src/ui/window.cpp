#include "ui/window.h"

#include <cstdio>
#include <cstring>

#include "pc/attributes.h"
#include "pc/keyboard.h"
#include "pc/machine.h"

namespace bp {

text_info ti;
texel_struct* sbm = nullptr;
int msx, msy, mex, mey;

namespace {

// Direct writes go past the console; keep them on the screen whatever the caller asked.
texel_struct* screen_cell(int x, int y) {
    if (x < 1 || x > screen_cols || y < 1 || y > screen_rows) return nullptr;
    return &(*screen_ptr)[y - 1][x - 1];
}

void put_frame_char(int x, int y, unsigned char ch) {
    if (texel_struct* c = screen_cell(x, y)) c->ch = ch;
}

void put_shadow(int x, int y) {
    if (texel_struct* c = screen_cell(x, y)) c->attr = attr::shadow;
}

// Three blank columns either side, one blank row above and below.
void draw_frame(int sx, int sy, int ex, int ey) {
    int left = sx + 3, right = ex - 3, top = sy + 1, bottom = ey - 1;
    for (int x = left; x <= right; ++x) {
        put_frame_char(x, top, 0xCD);
        put_frame_char(x, bottom, 0xCD);
    }
    for (int y = top + 1; y <= bottom - 1; ++y) {
        put_frame_char(left, y, 0xBA);
        put_frame_char(right, y, 0xBA);
    }
    put_frame_char(left, top, 0xC9);
    put_frame_char(right, top, 0xBB);
    put_frame_char(left, bottom, 0xC8);
    put_frame_char(right, bottom, 0xBC);
}

// The window moved one row down and two columns right, less the window.
void draw_shadow(int sx, int sy, int ex, int ey) {
    for (int x = sx + 2; x <= ex + 2; ++x) put_shadow(x, ey + 1);
    for (int y = sy + 1; y <= ey; ++y) {
        put_shadow(ex + 1, y);
        put_shadow(ex + 2, y);
    }
}

}  // namespace

void make_window(int sx, int sy, int ex, int ey, unsigned char attr) {
    gettextinfo(&ti);
    msx = sx;
    msy = sy;
    mex = ex + 2;
    mey = ey + 1;
    // Without memory the window still shows; it just cannot be taken away cleanly.
    sbm = static_cast<texel_struct*>(calloc((mex - msx + 1) * (mey - msy + 1), 2));
    if (sbm) gettext(msx, msy, mex, mey, sbm);
    window(sx, sy, ex, ey);
    textattr(attr);
    clrscr();
    draw_frame(sx, sy, ex, ey);
    draw_shadow(sx, sy, ex, ey);
}

void close_window() {
    if (sbm) puttext(msx, msy, mex, mey, sbm);
    release_window();
    window(ti.winleft, ti.wintop, ti.winright, ti.winbottom);
    textattr(ti.attribute);
    gotoxy(ti.curx, ti.cury);
}

void release_window() {
    free(sbm);
    sbm = nullptr;
}

void prerr(const char* strerr) {
    if (!strerr) strerr = "";
    int len = static_cast<int>(std::strlen(strerr));
    make_window(13, 6, 65, 11, attr::error_box);
    gotoxy(23, 2);
    cputs(" Error ");
    gotoxy((52 - len) / 2, 3);
    cputs(strerr);
    gotoxy(18, 4);
    cputs("Press any key");
    bioskey(0);
    close_window();
}

void prerr_about(const char* why, const char* name) {
    char text[128];
    std::snprintf(text, sizeof text, "%s%s", why, name);
    prerr(text);
}

void out_str(const char* str) {
    if (!str) str = "";
    int len = static_cast<int>(std::strlen(str));
    make_window(16, 8, 62, 12, attr::dialog);
    gotoxy((46 - len) / 2, 3);
    cputs(str);
}

}  // namespace bp

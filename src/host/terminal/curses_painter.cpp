/*
 * Draws the PC screen into curses' stdscr and lets one refresh send it. A paint redraws the whole
 * visible window after forget or a new clip, otherwise just the runs that differ from shown_, the
 * copy kept from the last paint. Curses must be initialised before the first paint.
 */
#include "host/terminal/curses_painter.h"

#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <cstring>

#include "host/terminal/changed_runs.h"
#include "host/terminal/colours.h"
#include "host/terminal/narrow_glyphs.h"
#include "host/text/cp866_text.h"

namespace bp {

void curses_painter::clip(int rows, int top) {
    if (rows == rows_ && top == top_) return;
    rows_ = rows;
    top_ = top;
    full_ = true;
}

void curses_painter::paint(const frame& f, byte_sink&) {
    draw_cells(f.cells);
    if (f.bell) ::beep();
    // A cursor outside the window sticks to its nearest edge: with top_ 5 and rows_ 20, row 30
    // becomes 24, terminal row 19.
    int row = f.cur_row < top_ ? top_ : f.cur_row >= top_ + rows_ ? top_ + rows_ - 1 : f.cur_row;
    ::wmove(stdscr, row - top_, f.cur_col);
    ::curs_set(f.cursor_shown ? 1 : 0);
    ::wrefresh(stdscr);
}

void curses_painter::draw_cells(const screen_array& now) {
    if (full_) {
        ::werase(stdscr);
        for (int r = top_; r < top_ + rows_; ++r)
            for (int c = 0; c < screen_cols; ++c) draw_cell(r, c, now[r][c]);
        full_ = false;
    } else {
        for (const cell_run& run : changed_runs(shown_, now))
            for (int c = run.from; c < run.to; ++c) draw_cell(run.row, c, now[run.row][c]);
    }
    // Rows outside the window are copied undrawn; that holds because clip sets full_ whenever the
    // window moves.
    std::memcpy(&shown_, &now, sizeof shown_);
}

int curses_painter::pair_for(int fg, int bg) {
    short& p = pairs_[(fg & 15) * 16 + (bg & 15)];
    // 0 marks a pair not yet made, as curses reserves pair 0; once pairs run out, new combinations
    // get that default.
    if (p == 0 && next_pair_ < COLOR_PAIRS) {
        ::init_pair(static_cast<short>(next_pair_), static_cast<short>(fg), static_cast<short>(bg));
        p = static_cast<short>(next_pair_++);
    }
    return p;
}

void curses_painter::draw_cell(int row, int col, const texel_struct& t) {
    // changed_runs compares whole screens, so hidden rows arrive here too.
    if (row < top_ || row >= top_ + rows_) return;
    row -= top_;
    cell_style s = style_for(t.attr, colours_);
    attr_t a = A_NORMAL;
    if (s.bold) a |= A_BOLD;
    if (s.reverse) a |= A_REVERSE;
    if (s.underline) a |= A_UNDERLINE;
    int pair = colours_ >= 8 ? pair_for(s.fg, s.bg) : 0;
    if (utf8_) {
        wchar_t text[2] = {static_cast<wchar_t>(cp866_glyph[t.ch]), 0};
        cchar_t cc;
        ::setcchar(&cc, text, a, static_cast<short>(pair), nullptr);
        ::mvwadd_wch(stdscr, row, col, &cc);
    } else {
        narrow_glyph g = narrow_glyph_for(t.ch);
        // Without the cast, a negative char would sign-extend into the attribute bits.
        chtype c = g.acs ? NCURSES_ACS(g.ch) : static_cast<unsigned char>(g.ch);
        ::mvwaddch(stdscr, row, col, c | a | COLOR_PAIR(pair));
    }
}

}  // namespace bp

/*
 * Paints a whole screen of PC text cells as terminal escape sequences, clipped to the smaller of
 * screen and terminal. paint_screen clears, places the cursor for each row, and sends every cell
 * through put_glyph, with put_sgr before it where the attribute changes. It resets colours and
 * flushes last.
 */
#include "host/last_screen.h"

#include "host/colours.h"
#include "host/narrow_glyphs.h"
#include "pc/cp866.h"

namespace bp {

namespace {
// Each sequence starts with a reset, so bold or reverse from the cell before cannot linger.
// Colours 0..7 use base 30, bright ones base 90: foreground 12 gives 90 + 12 - 8 = 94.
void put_sgr(raw_writer& out, unsigned char attr, int colours) {
    cell_style s = style_for(attr, colours);
    out.put("\x1b[0");
    if (colours >= 8) {
        out.put(";");
        out.put_number(s.fg >= 8 ? 90 + s.fg - 8 : 30 + s.fg);
        out.put(";");
        out.put_number(s.bg >= 8 ? 100 + s.bg - 8 : 40 + s.bg);
    }
    if (s.bold) out.put(";1");
    if (s.reverse) out.put(";7");
    out.put("m");
}

void put_glyph(raw_writer& out, unsigned char b, bool utf8) {
    if (!utf8) {
        narrow_glyph g = narrow_glyph_for(b);
        char c = g.acs ? acs_ascii(g.ch) : g.ch;
        out.put(&c, 1);
        return;
    }
    char e[4];
    std::size_t n = utf8_encode(cp866_glyph[b], e);
    out.put(e, n);
}
}  // namespace

void paint_screen(raw_writer& out, const screen_array& screen, int colours, bool utf8,
                  int term_rows, int term_cols, int cur_col, int cur_row) {
    int rows = term_rows < screen_rows ? term_rows : screen_rows;
    int cols = term_cols < screen_cols ? term_cols : screen_cols;
    // Whole-screen scrolling first: what runs next expects a plain terminal.
    out.put("\x1b[r\x1b[0m\x1b[H\x1b[2J");
    for (int r = 0; r < rows; ++r) {
        out.put("\x1b[");
        out.put_number(r + 1);
        out.put(";1H");
        // Forgetting the attribute makes each row's first cell send its colours.
        int last = -1;
        for (int c = 0; c < cols; ++c) {
            if (screen[r][c].attr != last) {
                last = screen[r][c].attr;
                put_sgr(out, screen[r][c].attr, colours);
            }
            put_glyph(out, screen[r][c].ch, utf8);
        }
    }
    out.put("\x1b[0m\x1b[");
    out.put_number(cur_row + 1);
    out.put(";");
    out.put_number(cur_col + 1);
    out.put("H");
    out.flush();
}

}  // namespace bp

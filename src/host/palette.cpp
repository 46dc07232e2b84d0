/*
 * Turns PC text cells into what a terminal can show and writes the bytes out. style_for and
 * narrow_glyph_for translate attribute and character, changed_runs finds the cells that differ
 * between two screens, and paint_screen sends a full screen through the local put_sgr and
 * put_glyph. Output gathers in raw_writer's buffer and reaches the descriptor when that fills or
 * on flush.
 */
#include "host/palette.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pc/cp866.h"

namespace bp {

int terminal_colour(int pc_colour) {
    // The table swaps the lowest and highest of the three colour bits, and the brightness bit is
    // added back unchanged: PC 12 is order[4] + 8 = 9.
    static const int order[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return order[pc_colour & 7] + (pc_colour & 8);
}

// Attribute 0x1E has foreground 14 on background 1. With 16 colours that becomes 11 on 4; with 8
// colours it becomes 3 on 4 in bold. Below 8 colours fg and bg keep their defaults and only bold
// and reverse carry information.
cell_style style_for(unsigned char attr, int colours) {
    int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    cell_style s;
    if (colours < 8) {
        s.bold = fg & 8;
        s.reverse = bg != 0;
        return s;
    }
    s.bg = terminal_colour(bg);
    s.fg = terminal_colour(colours >= 16 ? fg : fg & 7);
    s.bold = colours < 16 && (fg & 8);
    return s;
}

namespace {
// Line-drawing letters for 0xB3 .. 0xDA, by the arms each character has.
constexpr char box_acs[] = "xuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl";
// One letter for each of the 40 codes, not counting the terminating zero; a missing letter would
// shift all that follow and read past the end.
static_assert(sizeof box_acs - 1 == 0xDA - 0xB3 + 1);

// One letter each for А .. Я; the lower case letters follow the same way.
constexpr char cyrillic_ascii[] = "ABVGDEZZIJKLMNOPRSTUFHCCSS\"Y'EUA";
static_assert(sizeof cyrillic_ascii - 1 == 32);

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

// Lower case Cyrillic lies in two blocks, so the second starts at letter 16 of the table: 0xE0
// gives 'R', lowered to 'r'. Bytes no case covers, such as 0x01..0x1F and 0x7F, become '?'.
narrow_glyph narrow_glyph_for(unsigned char b) {
    if (b >= 0x20 && b < 0x7F) return {static_cast<char>(b), false};
    if (b >= 0xB3 && b <= 0xDA) return {box_acs[b - 0xB3], true};
    if (b >= 0xB0 && b <= 0xB2) return {'a', true};  // shades: the checkerboard
    if (b >= 0xDB && b <= 0xDF) return {'0', true};  // blocks
    if (b >= 0x80 && b <= 0x9F) return {cyrillic_ascii[b - 0x80], false};
    if (b >= 0xA0 && b <= 0xAF) return {lower(cyrillic_ascii[b - 0xA0]), false};
    if (b >= 0xE0 && b <= 0xEF) return {lower(cyrillic_ascii[b - 0xE0 + 16]), false};
    switch (b) {
    case 0x00: case 0xFF: return {' ', false};
    case 0xF0: return {'E', false};
    case 0xF1: return {'e', false};
    case 0xF8: return {'f', true};  // degree
    case 0xF9: case 0xFA: return {'.', false};
    case 0xFB: return {'v', false};
    case 0xFC: return {'N', false};
    case 0xFE: return {'~', true};  // bullet
    default: return {'?', false};
    }
}

// Corners, tees and crossings all share the default '+'.
char acs_ascii(char acs_letter) {
    switch (acs_letter) {
    case 'q': return '-';
    case 'x': return '|';
    case 'a': case '0': return '#';
    case 'f': return 'o';
    case '~': return '*';
    default: return '+';
    }
}

// Runs never cross a row end and come out in screen order. If cells 3, 4, 5 and 9 of a row differ,
// it yields 3 to 6 and 9 to 10, the end being exclusive.
std::vector<cell_run> changed_runs(const screen_array& shown, const screen_array& now) {
    std::vector<cell_run> runs;
    for (int r = 0; r < screen_rows; ++r) {
        int c = 0;
        while (c < screen_cols) {
            auto same = [&](int x) {
                return shown[r][x].ch == now[r][x].ch && shown[r][x].attr == now[r][x].attr;
            };
            if (same(c)) {
                ++c;
                continue;
            }
            int from = c;
            while (c < screen_cols && !same(c)) ++c;
            runs.push_back({r, from, c});
        }
    }
    return runs;
}

// Text longer than the free space is split across flushes. The loop relies on flush emptying the
// buffer even when writing fails; otherwise k would stay 0 and it would never end.
void raw_writer::put(const char* s, std::size_t n) {
    while (n > 0) {
        if (used_ == sizeof buf_) flush();
        std::size_t k = n < sizeof buf_ - used_ ? n : sizeof buf_ - used_;
        std::memcpy(buf_ + used_, s, k);
        used_ += k;
        s += k;
        n -= k;
    }
}

void raw_writer::put(const char* s) { put(s, std::strlen(s)); }

// Digits are produced last first and then sent backwards. The loop body runs at least once, so 0
// prints as "0"; negative numbers print as 0 too.
void raw_writer::put_number(int v) {
    char digits[12];
    int n = 0;
    unsigned u = v < 0 ? 0u : static_cast<unsigned>(v);
    do {
        digits[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    while (n) put(&digits[--n], 1);
}

// Partial writes resume at off, and written_ counts only bytes the descriptor accepted. After a
// failure the unsent rest is dropped.
void raw_writer::flush() {
    std::size_t off = 0;
    while (off < used_) {
        ssize_t w = ::write(fd_, buf_ + off, used_ - off);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;  // the terminal is gone: nothing more to show
        off += static_cast<std::size_t>(w);
        written_ += static_cast<unsigned long long>(w);
    }
    used_ = 0;
}

namespace {
void put_sgr(raw_writer& out, unsigned char attr, int colours) {
    cell_style s = style_for(attr, colours);
    out.put("\x1b[0");
    if (colours >= 8) {
        out.put(";");
        out.put_number(s.fg >= 8 ? 90 + s.fg - 8 : 30 + s.fg);
        out.put(";");
        // style_for keeps three background bits, so this stays within 40..47.
        out.put_number(40 + s.bg);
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
    // Encodes the code point as UTF-8 in one to three bytes, enough for anything below 0x10000:
    // U+0410 becomes D0 90, U+2500 becomes E2 94 80.
    char32_t u = cp866_glyph[b];
    char e[4];
    std::size_t n;
    if (u < 0x80) {
        e[0] = static_cast<char>(u);
        n = 1;
    } else if (u < 0x800) {
        e[0] = static_cast<char>(0xC0 | (u >> 6));
        e[1] = static_cast<char>(0x80 | (u & 0x3F));
        n = 2;
    } else {
        e[0] = static_cast<char>(0xE0 | (u >> 12));
        e[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        e[2] = static_cast<char>(0x80 | (u & 0x3F));
        n = 3;
    }
    out.put(e, n);
}
}  // namespace

void paint_screen(raw_writer& out, const screen_array& screen, int colours, bool utf8,
                  int term_rows, int term_cols, int cur_col, int cur_row) {
    int rows = term_rows < screen_rows ? term_rows : screen_rows;
    int cols = term_cols < screen_cols ? term_cols : screen_cols;
    // Whole-screen scrolling first: what runs next expects a plain terminal.
    out.put("\x1b[r\x1b[0m\x1b[H\x1b[2J");
    // Every row is addressed by its own 1-based position, so the result does not depend on whether
    // the terminal wraps after the last column.
    for (int r = 0; r < rows; ++r) {
        out.put("\x1b[");
        out.put_number(r + 1);
        out.put(";1H");
        int last = -1;
        for (int c = 0; c < cols; ++c) {
            // Colours are sent only on a change, which keeps a row of one attribute down to a
            // single sequence.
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

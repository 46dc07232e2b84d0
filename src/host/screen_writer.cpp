/*
 * Works out the bytes that turn what a terminal shows into the next screen. update walks the rows,
 * draw_row picks the changed cells, and move_to, set_style and put_cell append the sequences and
 * text. shown_, row_, col_ and pen_ model the terminal, so they hold true only if the appended
 * bytes reach it in order; after another writer has used the terminal, forget must come before the
 * next update.
 */
#include "host/screen_writer.h"

#include "host/colours.h"
#include "pc/cp866.h"

namespace bp {

namespace {

void put_number(std::string& out, int v) { out += std::to_string(v); }

int digits(int v) { return v >= 10 ? 2 : 1; }

bool same(const texel_struct& a, const texel_struct& b) { return a.ch == b.ch && a.attr == b.attr; }

}  // namespace

screen_writer::style screen_writer::style_of(unsigned char attr, unsigned char marks) const {
    cell_style c = style_for(attr, colours_);
    style s;
    s.marks = marks;
    // Below 8 colours fg and bg stay -1, and set_style then sends no colour codes, only bold,
    // reverse and marks.
    if (colours_ >= 8) {
        s.fg = c.fg;
        s.bg = c.bg;
    }
    s.bold = c.bold;
    s.reverse = c.reverse;
    return s;
}

unsigned char screen_writer::marks_at(int row, int col, const texel_struct& t) const {
    return marks_ ? marks_of(*marks_, row, col, t) : 0;
}

void screen_writer::update(const screen_array& now, int cur_row, int cur_col, std::string& out,
                           const marks_array* marks) {
    marks_ = marks;
    if (!known_) {
        // Cells beyond 80 x 25 and whatever was there before go.
        out += "\x1b[0m\x1b[H\x1b[2J";
        pen_ = style{};
        pen_known_ = false;
        row_ = col_ = 0;
        for (auto& row : shown_)
            for (auto& t : row) t = {0, 0xFF};  // matches no cell
    }
    for (int r = 0; r < screen_rows; ++r) draw_row(now, r, out);
    known_ = true;
    marks_ = nullptr;
    if (row_ != cur_row || col_ != cur_col) move_to(cur_row, cur_col, out);
}

// Writes the changed cells of one row. Between two changes the unchanged
// cells are written again where that costs fewer bytes than a cursor move.
void screen_writer::draw_row(const screen_array& now, int r, std::string& out) {
    // The bottom-right cell is left out where writing it would scroll the terminal.
    int end = r == screen_rows - 1 && !last_cell_ ? screen_cols - 1 : screen_cols;
    for (int c = 0; c < end; ++c) {
        unsigned char m = marks_at(r, c, now[r][c]);
        if (same(shown_[r][c], now[r][c]) && shown_marks_[r][c] == m) continue;
        if (row_ == r && col_ >= 0 && col_ < c) {
            int gap = c - col_;
            bool plain = true;
            // A gap cell is worth rewriting only if it is one byte long (printable ASCII) and
            // needs no style change, so that the gap's byte count equals its cell count.
            for (int x = col_; x < c && plain; ++x)
                plain = now[r][x].ch < 0x80 && now[r][x].ch >= 0x20 &&
                        style_of(now[r][x].attr, marks_at(r, x, now[r][x])) == pen_;
            // A gap of 4 would cost a move of 4 bytes (ESC [ 4 C), so its cells are rewritten; a
            // gap of 5 costs the same 4 bytes and is jumped over.
            if (plain && pen_known_ && gap <= move_cost(r, c))
                while (col_ < c) put_cell(now[r][col_], marks_at(r, col_, now[r][col_]), out);
        }
        if (row_ != r || col_ != c) move_to(r, c, out);
        put_cell(now[r][c], m, out);
    }
}

// Records the cell at row_ and col_, so the cursor must be known and already on that cell.
void screen_writer::put_cell(const texel_struct& t, unsigned char marks, std::string& out) {
    set_style(style_of(t.attr, marks), out);
    append_utf8(out, cp866_glyph[t.ch]);
    shown_[row_][col_] = t;
    shown_marks_[row_][col_] = marks;
    // At the last column the cursor waits to wrap: its place is not known.
    if (++col_ == screen_cols) row_ = col_ = -1;
}

int screen_writer::move_cost(int row, int col) const {
    return cursor_move_bytes(row_, col_, row, col);
}

void screen_writer::move_to(int row, int col, std::string& out) {
    int n = col - col_;
    // Up to three backspaces are no longer than the escape sequence, which takes 3 bytes for one
    // column and 4 for two or three.
    if (row == row_ && col_ >= 0 && n < 0 && -n <= 3) {
        out.append(static_cast<std::size_t>(-n), '\b');
    } else if (row == row_ && col_ >= 0 && n != 0) {
        out += "\x1b[";
        if (n > 1 || n < -1) put_number(out, n < 0 ? -n : n);
        out += n > 0 ? 'C' : 'D';
    } else {
        out += "\x1b[";
        put_number(out, row + 1);
        out += ';';
        put_number(out, col + 1);
        out += 'H';
    }
    row_ = row;
    col_ = col;
}

// Must count just what move_to sends, or draw_row weighs gaps wrongly. From another row to row 4,
// column 11 the sequence is ESC [ 5 ; 12 H: 4 + 1 + 2 = 7 bytes.
int cursor_move_bytes(int from_row, int from_col, int row, int col) {
    if (from_row == row && from_col == col) return 0;
    int n = col - from_col;
    if (from_row == row && from_col >= 0) {
        if (n < 0 && -n <= 3) return -n;  // backspaces
        return 3 + (n * n > 1 ? digits(n < 0 ? -n : n) : 0);
    }
    return 4 + digits(row + 1) + digits(col + 1);
}

// One SGR sequence with just what differs; a full one where an attribute
// must go off (only a reset turns bold or reverse off everywhere).
void screen_writer::set_style(const style& s, std::string& out) {
    if (pen_known_ && s == pen_) return;
    bool reset = !pen_known_ || (pen_.bold && !s.bold) || (pen_.reverse && !s.reverse) || (pen_.marks & ~s.marks);
    std::string codes;
    auto add = [&](int v) {
        if (!codes.empty()) codes += ';';
        put_number(codes, v);
    };
    // A reset also clears the colours and marks that should stay, so each later test sends its
    // code again when reset is set. Going from bold to plain with fg 12 and bg 1 gives "0;94;41".
    if (reset) codes = "0";
    if (s.fg >= 0 && (reset || s.fg != pen_.fg)) add(s.fg >= 8 ? 90 + s.fg - 8 : 30 + s.fg);
    if (s.bg >= 0 && (reset || s.bg != pen_.bg)) add(s.bg >= 8 ? 100 + s.bg - 8 : 40 + s.bg);
    if (s.bold && (reset || !pen_.bold)) add(1);
    if (s.reverse && (reset || !pen_.reverse)) add(7);
    static const struct {
        unsigned char mark;
        int sgr;
    } mark_codes[] = {{mark_underline, 4}, {mark_italic, 3}, {mark_strike, 9}, {mark_blink, 5}};
    for (const auto& m : mark_codes)
        if ((s.marks & m.mark) && (reset || !(pen_.marks & m.mark))) add(m.sgr);
    out += "\x1b[" + codes + "m";
    pen_ = s;
    pen_known_ = true;
}

}  // namespace bp

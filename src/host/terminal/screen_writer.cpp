/*
 * Keeps a model of what the terminal shows (cells, marks, cursor place, pen) and sends the bytes
 * that bring it to the next screen. A frame goes from paint through update and draw to draw_row,
 * which compares cells with the model and hands changed ones to put_cell; move_to and set_style
 * shorten their sequences by what the model holds. The model is true only while the terminal's
 * output comes from here, so after foreign output forget must come before the next draw. Rows are
 * screen rows throughout, and top_ is taken off where a place is sent.
 */
#include "host/terminal/screen_writer.h"

#include "host/terminal/colours.h"
#include "host/terminal/narrow_glyphs.h"
#include "host/text/cp866_text.h"

namespace bp {

namespace {

constexpr char cursor_hide[] = "\x1b[?25l";
constexpr char cursor_show[] = "\x1b[?25h";

int digits(int v) { return v >= 10 ? 2 : 1; }

}  // namespace

screen_writer::style screen_writer::style_of(unsigned char attr, unsigned char marks) const {
    cell_style c = style_for(attr, colours_);
    style s;
    s.marks = marks;
    // Below eight colours fg and bg stay -1, and set_style then sends no colour codes.
    if (colours_ >= 8) {
        s.fg = c.fg;
        s.bg = c.bg;
    }
    s.bold = c.bold;
    s.reverse = c.reverse;
    if (c.underline) s.marks |= mark_underline;
    return s;
}

unsigned char screen_writer::marks_at(int row, int col, const texel_struct& t) const {
    return marks_ ? marks_of(*marks_, row, col, t) : 0;
}

void screen_writer::paint(const frame& f, byte_sink& out) {
    // Hidden before the cells are drawn and shown only after them, so that the cursor is not seen
    // running across the screen.
    if (!f.cursor_shown && cursor_shown_) out.put(cursor_hide);
    update(f.cells, f.cur_row, f.cur_col, out, f.marks);
    if (f.cursor_shown && !cursor_shown_) out.put(cursor_show);
    cursor_shown_ = f.cursor_shown;
    if (f.bell) out.put('\a');
}

void screen_writer::update(const screen_array& now, int cur_row, int cur_col, std::string& out,
                           const marks_array* marks) {
    string_sink sink(out);
    update(now, cur_row, cur_col, sink, marks);
}

void screen_writer::update(const screen_array& now, int cur_row, int cur_col, byte_sink& out,
                           const marks_array* marks) {
    draw(now, out, marks);
    cur_row = nearest_shown_row(cur_row);
    // draw leaves the cursor at -1 after a last column; that matches no real place, so an absolute
    // move follows.
    if (row_ != cur_row || col_ != cur_col) move_to(cur_row, cur_col, out);
}

void screen_writer::draw(const screen_array& now, byte_sink& out, const marks_array* marks) {
    marks_ = marks;
    if (!known_) {
        // Cells beyond 80 x 25 and whatever was there before go.
        out.put("\x1b[0m\x1b[H\x1b[2J");
        pen_ = style{};
        pen_known_ = false;
        row_ = top_;  // the terminal's home
        col_ = 0;
        for (auto& row : shown_)
            for (auto& t : row) t = {0, 0xFF};  // matches no cell
    }
    for (int r = top_; r < top_ + rows_; ++r) draw_row(now, r, out);
    known_ = true;
    marks_ = nullptr;
}

void screen_writer::leave(int row, int col, byte_sink& out) {
    row = nearest_shown_row(row);
    out.put("\x1b[0m\x1b[");
    // With top_ 5, screen row 24 goes out as terminal row 20.
    out.put_number(row - top_ + 1);
    out.put(';');
    out.put_number(col + 1);
    out.put('H');
    pen_ = style{};
    row_ = row;
    col_ = col;
}

int screen_writer::nearest_shown_row(int row) const {
    return row < top_ ? top_ : row >= top_ + rows_ ? top_ + rows_ - 1 : row;
}

void screen_writer::clip(int rows, int cols, int top) {
    // top is held to 0 .. 24 first, because rows is then cut to what lies below it: 25 rows with
    // top 5 become 20.
    top = top < 0 ? 0 : top < screen_rows ? top : screen_rows - 1;
    rows = rows < screen_rows - top ? rows : screen_rows - top;
    cols = cols < screen_cols ? cols : screen_cols;
    // The same size again must leave known_ alone, or the next draw would clear and repaint
    // everything.
    if (rows == rows_ && cols == cols_ && top == top_) return;
    rows_ = rows;
    cols_ = cols;
    top_ = top;
    known_ = false;
}

// Writes the changed cells of one row. Between two changes the unchanged
// cells are written again where that costs fewer bytes than a cursor move.
void screen_writer::draw_row(const screen_array& now, int r, byte_sink& out) {
    int end = r == top_ + rows_ - 1 && !last_cell_ ? screen_cols - 1 : screen_cols;
    if (end > cols_) end = cols_;
    for (int c = 0; c < end; ++c) {
        unsigned char m = marks_at(r, c, now[r][c]);
        if (shown_[r][c] == now[r][c] && shown_marks_[r][c] == m) continue;
        if (row_ == r && col_ >= 0 && col_ < c) {
            // The cells between are counted as one byte each, which needs an ASCII character in
            // the pen's present style. From column 10 to 14 the gap of 4 equals the move's 4 bytes
            // and is rewritten; to 15 the gap is 5 and the move wins.
            int gap = c - col_;
            bool plain = true;
            for (int x = col_; x < c && plain; ++x)
                plain = now[r][x].ch < 0x80 && now[r][x].ch >= 0x20 &&
                        style_of(now[r][x].attr, marks_at(r, x, now[r][x])) == pen_;
            if (plain && pen_known_ && gap <= move_cost(r, c))
                while (col_ < c) put_cell(now[r][col_], marks_at(r, col_, now[r][col_]), out);
        }
        if (row_ != r || col_ != c) move_to(r, c, out);
        put_cell(now[r][c], m, out);
    }
}

void screen_writer::put_cell(const texel_struct& t, unsigned char marks, byte_sink& out) {
    set_style(style_of(t.attr, marks), out);
    put_glyph(t.ch, out);
    // The model is filled at the cursor's place, so row_ and col_ must be known here; draw_row
    // moves there first.
    shown_[row_][col_] = t;
    shown_marks_[row_][col_] = marks;
    // At the last column the cursor waits to wrap: its place is not known.
    if (++col_ == cols_) row_ = col_ = -1;
}

void screen_writer::put_glyph(unsigned char ch, byte_sink& out) const {
    if (!utf8_) {
        narrow_glyph g = narrow_glyph_for(ch);
        out.put(g.acs ? acs_ascii(g.ch) : g.ch);
        return;
    }
    char e[4];
    out.put(e, utf8_encode(cp866_glyph[ch], e));
}

int screen_writer::move_cost(int row, int col) const {
    // The cost depends on the digits sent, so both rows are given as the terminal counts them.
    return cursor_move_bytes(row_ - top_, col_, row - top_, col);
}

void screen_writer::move_to(int row, int col, byte_sink& out) {
    int n = col - col_;
    if (row == row_ && col_ >= 0 && n < 0 && -n <= 3) {
        // Points into the three backspaces so that just -n remain: n = -2 starts at the second
        // one.
        out.put("\b\b\b" + 3 + n, static_cast<std::size_t>(-n));
    } else if (row == row_ && col_ >= 0 && n != 0) {
        out.put("\x1b[");
        if (n > 1 || n < -1) out.put_number(n < 0 ? -n : n);
        out.put(n > 0 ? 'C' : 'D');
    } else {
        out.put("\x1b[");
        out.put_number(row - top_ + 1);
        out.put(';');
        out.put_number(col + 1);
        out.put('H');
    }
    row_ = row;
    col_ = col;
}

// Must count exactly what move_to sends, or draw_row weighs its gaps wrongly. Row 4, column 9 from
// an unknown place is ESC [ 5 ; 1 0 H: 4 fixed bytes, 1 digit and 2 digits, 7 in all.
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
void screen_writer::set_style(const style& s, byte_sink& out) {
    if (pen_known_ && s == pen_) return;
    // A reset also drops what should stay, so each test below sends its attribute again when reset
    // is set. Without colours, going from bold and underline to underline alone gives 0;4, while
    // adding bold to underline gives just 1.
    bool reset = !pen_known_ || (pen_.bold && !s.bold) || (pen_.reverse && !s.reverse) || (pen_.marks & ~s.marks);
    bool first = true;
    auto add = [&](int v) {
        out.put(first ? "\x1b[" : ";");
        out.put_number(v);
        first = false;
    };
    if (reset) add(0);
    if (s.fg >= 0 && (reset || s.fg != pen_.fg)) add(sgr_foreground(s.fg));
    if (s.bg >= 0 && (reset || s.bg != pen_.bg)) add(sgr_background(s.bg));
    if (s.bold && (reset || !pen_.bold)) add(1);
    if (s.reverse && (reset || !pen_.reverse)) add(7);
    static const struct {
        unsigned char mark;
        int sgr;
    } mark_codes[] = {{mark_underline, 4}, {mark_italic, 3}, {mark_strike, 9}, {mark_blink, 5}};
    for (const auto& m : mark_codes)
        if ((s.marks & m.mark) && (reset || !(pen_.marks & m.mark))) add(m.sgr);
    out.put('m');
    pen_ = s;
    pen_known_ = true;
}

}  // namespace bp

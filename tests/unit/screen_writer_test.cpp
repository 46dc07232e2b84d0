// The terminal writer: its bytes for small changes, checked exactly, and a
// long run of random changes played into a terminal emulator, which must
// end up showing every cell, colour and the cursor as the screen says.
#include <gtest/gtest.h>
#include <vterm.h>

#include <cstring>
#include <functional>
#include <random>
#include <tuple>

#include "host/terminal/colours.h"
#include "host/terminal/screen_writer.h"
#include "host/text/cp866_text.h"

namespace bp::test {
namespace {

// A screen as a value (the buffer itself is a plain array).
struct screen {
    screen_array cells;
    texel_struct* operator[](int row) { return cells[row]; }
};

screen blank_screen(unsigned char attr = 0x17) {
    screen s;
    for (auto& row : s.cells)
        for (auto& t : row) t = {' ', attr};
    return s;
}

void put(screen& s, int row, int col, const char* text, unsigned char attr) {
    for (int i = 0; text[i]; ++i) s[row][col + i] = {static_cast<unsigned char>(text[i]), attr};
}

// The bytes of the second of two updates.
std::string change(const screen& from, int from_row, int from_col, const screen& to, int row, int col) {
    screen_writer w(256, true);
    std::string first, second;
    w.update(from.cells, from_row, from_col, first);
    w.update(to.cells, row, col, second);
    return second;
}

// The first update leaves the pen at the last cell's colour (0x17) and the
// cursor after the prompt; each row then changes the screen a little.
TEST(ScreenWriter, SmallChangesCostOnlyTheirBytes) {
    using edit = std::function<void(screen&)>;
    struct row {
        const char* what;
        edit before, after;
        int cur_col;
        std::string bytes;
    };
    const edit none = [](screen&) {};
    const row rows[] = {
        {"nothing", none, none, 4, ""},
        {"only the cursor", none, none, 6, "\x1b[2C"},
        {"one cell, only the background code", none, [](screen& s) { put(s, 23, 4, "e", 0x07); }, 5,
         "\x1b[40me"},
        {"a colour change, one code", none, [](screen& s) { put(s, 2, 1, "f", 0x2F); }, 4,
         "\x1b[3;2H\x1b[97;42mf\x1b[24;5H"},
        {"a short gap rewritten, not jumped", none, [](screen& s) { put(s, 23, 6, "x", 0x07); }, 7,
         "  \x1b[40mx"},
        {"three cells cleared by backspaces", [](screen& s) { put(s, 23, 1, "abc", 0x07); },
         [](screen& s) { put(s, 23, 1, "   ", 0x07); }, 1, "\b\b\b\x1b[40m   \b\b\b"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        screen from = blank_screen();
        put(from, 2, 1, "file0.txt", 0x30);
        put(from, 23, 0, "C:\\>", 0x07);
        r.before(from);
        screen to = from;
        r.after(to);
        EXPECT_EQ(change(from, 23, 4, to, 23, r.cur_col), r.bytes);
    }
}

TEST(ScreenWriter, BoldOffNeedsAResetAndTheLastCellCanBeSpared) {
    // Eight colours: bright is bold, and only a reset turns bold off.
    screen_writer w(8, false);
    screen a = blank_screen(0x0F), b = blank_screen(0x0F);
    std::string out;
    w.update(a.cells, 0, 0, out);
    EXPECT_EQ(out.find("\x1b[0m\x1b[H\x1b[2J"), 0u);
    EXPECT_EQ(out.find("\x1b[0;37;40;1m"), out.find("\x1b[0;37"));
    put(b, 0, 0, "x", 0x07);
    out.clear();
    w.update(b.cells, 0, 1, out);
    EXPECT_EQ(out, std::string("\x1b[0;37;40mx"));
    // The bottom-right cell would scroll this terminal: never written.
    put(b, 24, 79, "z", 0x07);
    out.clear();
    w.update(b.cells, 0, 1, out);
    EXPECT_EQ(out, "");
}

// libvterm as the terminal that receives the bytes.
struct emulator {
    VTerm* vt = vterm_new(25, 80);
    VTermScreen* screen;
    emulator() {
        vterm_set_utf8(vt, 1);
        screen = vterm_obtain_screen(vt);
        vterm_screen_reset(screen, 1);
    }
    ~emulator() { vterm_free(vt); }
    void feed(const std::string& s) { vterm_input_write(vt, s.data(), s.size()); }
};

TEST(ScreenWriter, ARandomWalkOfChangesShowsExactlyTheScreen) {
    std::mt19937 rng(12345);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    emulator term;
    screen_writer w(256, true);
    screen s = blank_screen();
    for (int step = 0; step < 300; ++step) {
        if (step == 150) w.forget();
        int changes = pick(40);
        for (int k = 0; k < changes; ++k) {
            int r = pick(25), c = pick(80), len = 1 + pick(12);
            unsigned char attr = static_cast<unsigned char>(pick(256));
            for (int x = c; x < 80 && x < c + len; ++x)
                s[r][x] = {static_cast<unsigned char>(pick(4) ? 0x20 + pick(0x5F) : 0x80 + pick(0x80)), attr};
        }
        int cur_row = pick(25), cur_col = pick(80);
        std::string out;
        w.update(s.cells, cur_row, cur_col, out);
        term.feed(out);
        VTermPos cursor;
        vterm_state_get_cursorpos(vterm_obtain_state(term.vt), &cursor);
        ASSERT_EQ(cursor.row, cur_row) << "step " << step;
        ASSERT_EQ(cursor.col, cur_col) << "step " << step;
    }
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            VTermScreenCell cell;
            vterm_screen_get_cell(term.screen, {r, c}, &cell);
            cell_style want = style_for(s[r][c].attr, 256);
            ASSERT_EQ(cell.chars[0], static_cast<uint32_t>(cp866_glyph[s[r][c].ch])) << r << "," << c;
            ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.fg) && VTERM_COLOR_IS_INDEXED(&cell.bg));
            ASSERT_EQ(cell.fg.indexed.idx, want.fg) << r << "," << c;
            ASSERT_EQ(cell.bg.indexed.idx, want.bg) << r << "," << c;
        }
}

}  // namespace
}  // namespace bp::test

namespace bp::test {
namespace {

// Marks show on the cells that still hold what they marked, go off where
// the cell changed, and come off again with the next plain cell.
TEST(ScreenWriter, MarksShowWhereTheirCellsStillHoldWhatTheyMarked) {
    static marks_array marks{};
    screen s = blank_screen(0x07);
    put(s, 0, 0, "abc", 0x07);
    marks[0][0] = {{'a', 0x07}, mark_underline};
    marks[0][1] = {{'x', 0x07}, mark_underline};  // the cell holds 'b' now
    marks[0][2] = {{'c', 0x07}, mark_italic | mark_strike};
    emulator term;
    screen_writer w(256, true);
    std::string out;
    w.update(s.cells, 1, 0, out, &marks);
    term.feed(out);
    auto attrs = [&](int col) {
        VTermScreenCell cell;
        vterm_screen_get_cell(term.screen, {0, col}, &cell);
        return std::tuple{int(cell.attrs.underline), int(cell.attrs.italic), int(cell.attrs.strike)};
    };
    EXPECT_EQ(attrs(0), std::tuple(1, 0, 0));
    EXPECT_EQ(attrs(1), std::tuple(0, 0, 0));
    EXPECT_EQ(attrs(2), std::tuple(0, 1, 1));
    EXPECT_EQ(attrs(3), std::tuple(0, 0, 0));
    // The mark alone changing redraws its cell.
    marks[0][0].marks = 0;
    out.clear();
    w.update(s.cells, 1, 0, out, &marks);
    term.feed(out);
    EXPECT_EQ(attrs(0), std::tuple(0, 0, 0));
}

}  // namespace
}  // namespace bp::test

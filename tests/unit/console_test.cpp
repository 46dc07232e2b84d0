/*
 * Drives the text console through its public calls and checks the cells, attributes and cursor
 * position they leave on an emulated 80 x 25 screen. Screen, window, attribute and cursor are
 * global state, so each test starts from a machine reset and then depends on the order of its own
 * calls. Two coordinate systems meet here: cursor calls count from 1 inside the current window,
 * while the cell helpers and block copies count from 1 on the whole screen.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "headless.h"
#include "pc/attributes.h"
#include "pc/console.h"
#include "pc/machine.h"

namespace bp {
namespace {

using test::attr_at;
using test::char_at;
using test::screen_text;

class Console : public ::testing::Test {
protected:
    // Tests rely on what the reset gives: a full-screen window, attribute 0x07 and the cursor at
    // 1,1.
    void SetUp() override { machine_reset(); }
};

TEST_F(Console, GotoxyMovesOnlyInsideTheWindow) {
    struct { int x, y; int want_x, want_y; } cases[] = {
        {10, 5, 10, 5}, {0, 5, 3, 4}, {5, 0, 3, 4}, {81, 1, 3, 4}, {1, 26, 3, 4}, {80, 25, 80, 25},
    };
    for (auto c : cases) {
        // Parking at 3,4 first makes a refused move visible. A bad coordinate refuses the whole
        // move rather than being clamped: 0,5 leaves 3,4, not 1,5.
        gotoxy(3, 4);
        gotoxy(c.x, c.y);
        EXPECT_EQ(wherex(), c.want_x) << c.x << "," << c.y;
        EXPECT_EQ(wherey(), c.want_y) << c.x << "," << c.y;
    }
    window(10, 5, 20, 8);  // 11 x 4
    gotoxy(11, 4);
    EXPECT_EQ(wherex(), 11);
    gotoxy(12, 4);
    EXPECT_EQ(wherex(), 11);
    gotoxy(1, 5);
    EXPECT_EQ(wherey(), 4);
}

TEST_F(Console, WindowIgnoresBadEdgesAndHomesTheCursor) {
    gotoxy(5, 5);
    // Each of these four calls has one bad edge: left 0, left past right, right 81, bottom 26.
    // None may change the window or home the cursor.
    window(0, 1, 10, 10);
    window(10, 1, 9, 10);
    window(1, 1, 81, 10);
    window(1, 5, 10, 26);
    text_info ti;
    gettextinfo(&ti);
    EXPECT_EQ(ti.winleft, 1);
    EXPECT_EQ(ti.winright, 80);
    EXPECT_EQ(ti.winbottom, 25);
    EXPECT_EQ(ti.curx, 5);
    window(3, 12, 77, 19);
    gettextinfo(&ti);
    EXPECT_EQ(ti.winleft, 3);
    EXPECT_EQ(ti.wintop, 12);
    EXPECT_EQ(ti.winright, 77);
    EXPECT_EQ(ti.winbottom, 19);
    EXPECT_EQ(ti.curx, 1);
    EXPECT_EQ(ti.cury, 1);
    EXPECT_EQ(ti.screenwidth, 80);
    EXPECT_EQ(ti.screenheight, 25);
}

TEST_F(Console, OutputUsesTheAttributeAndWrapsAtTheWindowEdge) {
    window(11, 3, 15, 6);  // 5 wide, 4 high
    textattr(0x1E);
    cputs("abcdefg");
    EXPECT_EQ(screen_text(3, 11, 15), "abcde");
    EXPECT_EQ(screen_text(4, 11, 12), "fg");
    EXPECT_EQ(attr_at(11, 3), attr::marked);
    EXPECT_EQ(attr_at(10, 3), 0x07);  // outside the window untouched
    EXPECT_EQ(char_at(16, 3), ' ');
    EXPECT_EQ(wherex(), 3);
    EXPECT_EQ(wherey(), 2);
}

TEST_F(Console, WritingPastTheBottomScrollsTheWindowOnly) {
    gotoxy(1, 1);
    cputs("outside");
    window(1, 2, 4, 3);
    textattr(0x40);
    // The window is 4 wide and 2 high, so the eighth character fills it and scrolls "2222" up
    // before "33" is written.
    cputs("1111222233");
    // Row 2 of the screen scrolled away; the last row holds "33" then blanks.
    EXPECT_EQ(screen_text(1, 1, 7), "outside");
    EXPECT_EQ(screen_text(2, 1, 4), "2222");
    EXPECT_EQ(screen_text(3, 1, 4), "33  ");
    EXPECT_EQ(attr_at(4, 3), 0x40);  // the new row is blank in the current attribute
    EXPECT_EQ(wherex(), 3);
    EXPECT_EQ(wherey(), 2);
}

TEST_F(Console, LastCellOfTheWindowScrollsAtOnce) {
    window(1, 1, 3, 2);
    // Scrolling doesn't wait for a seventh character: "f" fills the last cell, "def" moves up, and
    // the cursor lands on a blank bottom row.
    cputs("abcdef");
    EXPECT_EQ(screen_text(1, 1, 3), "def");
    EXPECT_EQ(screen_text(2, 1, 3), "   ");
    EXPECT_EQ(wherey(), 2);
    EXPECT_EQ(wherex(), 1);
}

TEST_F(Console, PutchControls) {
    window(5, 5, 20, 10);
    gotoxy(4, 2);
    unsigned beeps = console_beeps();
    putch(7);
    EXPECT_EQ(console_beeps(), beeps + 1);
    EXPECT_EQ(char_at(8, 6), ' ');  // a beep writes nothing
    cputs("xy");
    putch(8);
    EXPECT_EQ(wherex(), 5);
    EXPECT_EQ(char_at(9, 6), 'y');  // backspace erases nothing
    putch(13);
    EXPECT_EQ(wherex(), 1);
    putch(8);
    EXPECT_EQ(wherex(), 1);  // not past the left edge
    putch(10);
    EXPECT_EQ(wherey(), 3);
    EXPECT_EQ(wherex(), 1);  // line feed keeps the column
    gotoxy(7, 6);
    // Row 6 is the window's last (screen rows 5 to 10), so the cursor's row cannot grow.
    putch(10);
    EXPECT_EQ(wherey(), 6);
    EXPECT_EQ(wherex(), 7);
    EXPECT_EQ(putch(0x1FA), 0xFA);  // the low byte
    EXPECT_EQ(char_at(11, 10), 0xFA);
}

TEST_F(Console, NullStringsPrintAsNull) {
    cputs(nullptr);
    const char* none = nullptr;
    cprintf(" %s", none);
    EXPECT_EQ(screen_text(1, 1, 13), "(null) (null)");
}

TEST_F(Console, ClrscrAndClreolBlankInTheCurrentAttribute) {
    cputs("0123456789");
    window(3, 1, 8, 2);
    textattr(0x17);
    // Window column 3 is screen column 5, so only screen columns 5 to 8 are blanked and "89"
    // survives.
    gotoxy(3, 1);
    clreol();
    EXPECT_EQ(screen_text(1, 1, 10), "0123    89");
    EXPECT_EQ(attr_at(5, 1), attr::panel);
    EXPECT_EQ(attr_at(9, 1), 0x07);
    EXPECT_EQ(wherex(), 3);
    clrscr();
    EXPECT_EQ(screen_text(1, 1, 10), "01      89");
    EXPECT_EQ(attr_at(3, 2), attr::panel);
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 1);
}

TEST_F(Console, GettextPuttextRoundTripAndBounds) {
    textattr(0x2F);
    gotoxy(1, 24);
    cputs("row twenty-four");
    std::vector<unsigned char> saved(80 * 25 * 2);
    ASSERT_EQ(gettext(1, 1, 80, 25, saved.data()), 1);
    // Cells are stored row by row as character then attribute, so row 24, column 1 starts at byte
    // 23 * 80 * 2 = 3680.
    EXPECT_EQ(saved[(23 * 80) * 2], 'r');
    EXPECT_EQ(saved[(23 * 80) * 2 + 1], 0x2F);
    textattr(0x07);
    window(1, 1, 80, 25);
    clrscr();
    ASSERT_EQ(puttext(1, 1, 80, 25, saved.data()), 1);
    EXPECT_EQ(screen_text(24, 1, 15), "row twenty-four");
    EXPECT_EQ(attr_at(1, 24), attr::cursor_bar);

    unsigned char part[2 * 3 * 2];
    ASSERT_EQ(gettext(2, 24, 4, 25, part), 1);
    EXPECT_EQ(part[0], 'o');
    // Rows are packed to the block's own width: three cells take 6 bytes, so byte 6 is column 2 of
    // row 25.
    EXPECT_EQ(part[2 * 3], ' ');
    EXPECT_EQ(gettext(0, 1, 4, 2, part), 0);
    EXPECT_EQ(gettext(1, 1, 81, 2, part), 0);
    EXPECT_EQ(puttext(4, 1, 3, 2, part), 0);
    EXPECT_EQ(puttext(1, 25, 3, 26, part), 0);
}

TEST_F(Console, CprintfWritesAtTheCursorAndCountsCharacters) {
    gotoxy(43, 2);
    textattr(0x17);
    EXPECT_EQ(cprintf("Current disk : %c", 'A' + 2), 16);
    EXPECT_EQ(screen_text(2, 43, 58), "Current disk : C");
    EXPECT_EQ(attr_at(58, 2), attr::panel);
    EXPECT_EQ(wherex(), 59);
}

TEST_F(Console, CursorReportsWholeScreenCells) {
    window(4, 2, 76, 21);
    gotoxy(9, 7);
    int col, row;
    console_cursor(col, row);
    // These cells count from 0 on the screen: column 4 + 9 - 2 = 11, row 2 + 7 - 2 = 7.
    EXPECT_EQ(col, 11);
    EXPECT_EQ(row, 7);
    console_set_cursor(0, 23);
    // Row 24 lies below the window set above, yet the position reads back in whole-screen terms,
    // one more than each zero-based argument.
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 24);
}

}  // namespace
}  // namespace bp

// How a child's output lands in the video buffer, cell by cell: its
// attributes as PC attributes and marks beside them, its characters as code
// page 866 glyphs or the nearest ones, and what the emulator leaves out
// (concealed text, the saved character set, the cursor report in origin
// mode), done by the child console.
#include "host/child/child_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "host/terminal/cell_marks.h"
#include "pc/console.h"
#include "pc/cp866.h"
#include "pc/machine.h"

namespace bp {
namespace {

class ChildScreen : public ::testing::Test {
protected:
    void SetUp() override { machine_reset(); }

    // The child writes bytes on a blank screen from the top left corner.
    void child_writes(const std::string& bytes) {
        machine_reset();
        child_screen term;
        term.load_video_buffer();
        term.write(bytes);
        term.copy_to_video_buffer(true, nullptr);
        replies = term.replies();
    }
    static const texel_struct& cell(int col) { return (*screen_ptr)[0][col]; }
    static unsigned char marks(int col) { return marks_of(cell_marks, 0, col, cell(col)); }

    std::string replies;
};

TEST_F(ChildScreen, AttributesBecomeThePcsAttributeAndMarks) {
    struct {
        const char* what;
        std::string sgr;
        unsigned char attr, marks;
    } cases[] = {
        {"defaults", "", 0x07, 0},
        {"bright background: the top bit, no blink", "\x1b[100m", 0x87, 0},
        {"bright white background, black text", "\x1b[107;30m", 0xF0, 0},
        {"colour 9 of the 256 is bright red", "\x1b[48;5;9m", 0xC7, 0},
        {"a 256-colour red is the nearest, the PC's red", "\x1b[48;5;196m", 0x47, 0},
        {"bold survives reverse: a bright background", "\x1b[1;7m", 0xF0, 0},
        {"bold yellow reversed", "\x1b[1;7;33m", 0xE0, 0},
        {"underline beside the cell", "\x1b[4m", 0x07, mark_underline},
        {"double underline is underline", "\x1b[21m", 0x07, mark_underline},
        {"italic, strike-through, blink", "\x1b[3;9;5m", 0x07, mark_italic | mark_strike | mark_blink},
        {"underline off again", "\x1b[4;24m", 0x07, 0},
        {"concealed: drawn in the background colour", "\x1b[8m", 0x00, 0},
        {"concealed in colour, underline hidden too", "\x1b[31;44;4;8m", 0x11, 0},
        {"revealed again", "\x1b[8m\x1b[28m", 0x07, 0},
        {"a reset reveals", "\x1b[8m\x1b[m", 0x07, 0},
        {"colour 8 of the 256 is no conceal", "\x1b[38;5;8m", 0x08, 0},
        {"split across an SGR of its own", "\x1b[8;1m\x1b[38;2;1;8;8m", 0x00, 0},
    };
    for (const auto& c : cases) {
        child_writes(c.sgr + "X");
        EXPECT_EQ(cell(0).attr, c.attr) << c.what;
        EXPECT_EQ(marks(0), c.marks) << c.what;
    }
}

TEST_F(ChildScreen, ReverseScreenModeReversesEveryCell) {
    child_writes("\x1b[?5hA\x1b[1;34;43mB");
    EXPECT_EQ(cell(0).attr, 0x70);
    EXPECT_EQ(cell(1).attr, 0x96);  // bright blue on brown, reversed
    EXPECT_EQ(cell(5).attr, 0x70);         // the blanks too
    child_writes("\x1b[?5h\x1b[?5lA");
    EXPECT_EQ(cell(0).attr, 0x07);
}

TEST_F(ChildScreen, MarksGoOnceTheShellDrawsOverTheCell) {
    child_writes("\x1b[4mX");
    ASSERT_EQ(marks(0), mark_underline);
    (*screen_ptr)[0][0] = {'Y', 0x17};
    EXPECT_EQ(marks(0), 0);
}

TEST_F(ChildScreen, CharactersBecomeTheNearestCodePage866Glyph) {
    struct {
        const char* text;
        std::string cells;
    } cases[] = {
        {"Привет ─┼", "Привет ─┼"_866},                        // code page 866's own
        {"◆ ♦", "\x04 \x04"},                                    // the adapter's diamond
        {"± ≤ ≥ π £", "+ < > п L"_866},
        {"é Ñ ç ÿ ő Ž ł", "e N c y o Z l"},                     // accented letters: the base letter
        {"‐–—", "---"},
        {"“quoted” ‘a’ …", "\"quoted\" 'a' ."},
        {"▽△▸◂", "\x1f\x1e\x10\x11"},                           // htop's and others' triangles
        {"╭━╮┃╰╯", "┌─┐│└┘"_866},                              // rounded and heavy lines
        {"✓ ●", "√ \x07"_866},
        {"€ ␉ 字", "? ? ? "},                                   // nothing near: '?' (the wide one in two cells)
        {"e\u0301x", "ex"},                                      // a combining mark takes no cell
        {"И\u0306е\u0308", "Йё"_866},                            // and may make a letter whole
    };
    for (const auto& c : cases) {
        child_writes(c.text);
        std::string got;
        for (std::size_t i = 0; i < c.cells.size(); ++i) got += static_cast<char>(cell(static_cast<int>(i)).ch);
        EXPECT_EQ(got, c.cells) << c.text;
    }
}

TEST_F(ChildScreen, RestoringTheCursorBringsBackItsCharacterSet) {
    const unsigned char line = "─"_866[0];
    struct {
        const char* what;
        std::string bytes;
        unsigned char cell;
    } cases[] = {
        {"line drawing saved, ASCII chosen, restored", "\x1b(0\x1b" "7\x1b(B\x1b" "8q", line},
        {"not restored: ASCII", "\x1b(0\x1b" "7\x1b(Bq", 'q'},
        {"ASCII saved, line drawing chosen, restored", "\x1b(B\x1b" "7\x1b(0\x1b" "8q", 'q'},
        {"the shift to G1 is saved too", "\x1b)0\x0e\x1b" "7\x0f\x1b" "8q", line},
        {"nothing saved: the defaults", "\x1b(0\x1b" "8q", 'q'},
    };
    for (const auto& c : cases) {
        child_writes(c.bytes);
        EXPECT_EQ(cell(0).ch, c.cell) << c.what;
    }
}

TEST_F(ChildScreen, TheCursorReportCountsFromTheTopMarginInOriginMode) {
    child_writes("\x1b[5;20r\x1b[?6h\x1b[4;7H\x1b[6n");
    EXPECT_EQ(replies, "\x1b[4;7R");
    child_writes("\x1b[5;20r\x1b[4;7H\x1b[6n");
    EXPECT_EQ(replies, "\x1b[4;7R");  // outside origin mode: from the screen's top
    child_writes("\x1b[5;20r\x1b[?6h\x1b[?6l\x1b[4;7H\x1b[6n");
    EXPECT_EQ(replies, "\x1b[4;7R");
    child_writes("\x1b[5;20r\x1b[?6h\x1b[1;1H\x1b[6n");
    EXPECT_EQ(replies, "\x1b[1;1R");
}


// In a terminal of 24 rows the child's terminal is the PC screen's last 24:
// what scrolls off its top goes on into row 1 (as on 25 rows), and when the
// terminal gains or loses its 25th row every cell stays where it is.
TEST_F(ChildScreen, AShorterTerminalIsTheScreensLastRows) {
    machine_reset();
    console_set_cursor(0, 24);
    child_screen term(24);
    ASSERT_EQ(term.rows(), 24);
    term.load_video_buffer();
    term.write("\x1b[6n\x1b[1;1HA\x1b[24;1HZ\r\n");
    EXPECT_EQ(term.replies(), "\x1b[24;1R");  // the cursor came at the bottom
    term.copy_to_video_buffer(true, nullptr);
    EXPECT_EQ((*screen_ptr)[0][0].ch, 'A');   // scrolled off the top, kept above
    EXPECT_EQ((*screen_ptr)[23][0].ch, 'Z');
    int col, row;
    console_cursor(col, row);
    EXPECT_EQ(row, 24);

    term.replies().clear();
    term.set_rows(25);
    term.write("\x1b[6n\x1b[1;2HB");
    EXPECT_EQ(term.replies(), "\x1b[25;1R");  // the same place, one more row above it
    term.copy_to_video_buffer(true, nullptr);
    EXPECT_EQ((*screen_ptr)[0][0].ch, 'A');
    EXPECT_EQ((*screen_ptr)[0][1].ch, 'B');
    EXPECT_EQ((*screen_ptr)[23][0].ch, 'Z');

    term.set_rows(24);
    term.write("\x1b[1;1HC\x1b[?1049h\x1b[1;1HD\x1b[?1049l");
    term.copy_to_video_buffer(true, nullptr);
    EXPECT_EQ((*screen_ptr)[1][0].ch, 'C');  // the first row is the PC's second again
    EXPECT_EQ((*screen_ptr)[0][1].ch, 'B');
}

}  // namespace
}  // namespace bp

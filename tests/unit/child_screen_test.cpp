// How a child's output lands in the video buffer, cell by cell: its
// attributes as PC attributes and marks beside them, its characters as code
// page 866 glyphs or the nearest ones, and what the emulator leaves out
// (concealed text, the saved character set, the cursor report in origin
// mode), done by the child console.
#include "host/child/child_screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "host/child/child_colours.h"
#include "host/pc/cell_marks.h"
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
        {"xterm's dark blue 17 is blue, not black", "\x1b[48;5;17m", 0x17, 0},
        {"and as a direct colour", "\x1b[48;2;0;0;95m", 0x17, 0},
        {"bold on the default colours reversed: dark text, no bright background", "\x1b[1;7m", 0x70, 0},
        {"default text on light grey is black", "\x1b[47m", 0x70, 0},
        {"and on white", "\x1b[107m", 0xF0, 0},
        {"bold default text on light grey", "\x1b[1;47m", 0x78, 0},
        {"black text on the default background has light grey under it", "\x1b[30m", 0x70, 0},
        {"light grey text on light grey is the program's choice", "\x1b[37;47m", 0x77, 0},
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
        {"split across an SGR of its own", "\x1b[8;1m\x1b[38;2;1;8;8m\x1b[44m", 0x11, 0},
    };
    for (const auto& c : cases) {
        child_writes(c.sgr + "X");
        EXPECT_EQ(cell(0).attr, c.attr) << c.what;
        EXPECT_EQ(marks(0), c.marks) << c.what;
    }
}

TEST_F(ChildScreen, ReverseScreenModeReversesEveryCell) {
    child_writes("\x1b[?5hA\x1b[1;34;43mB\x1b[0;1mC\x1b[7mD\x1b[0;44m\x1b[K");
    EXPECT_EQ(cell(0).attr, 0x70);
    EXPECT_EQ(cell(1).attr, 0x96);  // bright blue on brown, reversed
    EXPECT_EQ(cell(2).attr, 0x70);  // bold default text: dark, as xterm draws it
    EXPECT_EQ(cell(3).attr, 0x0F);  // and reversed twice: bright on black
    EXPECT_EQ(cell(5).attr, 0x71);  // erased in blue: the background alone, reversed
    child_writes("\x1b[?5h\x1b[?5lA\x1b[1m\x1b[7mB\x1b[0;1;7;44mC");
    EXPECT_EQ(cell(0).attr, 0x07);
    EXPECT_EQ(cell(1).attr, 0x70);  // back to normal: bold reversed as before
    EXPECT_EQ(cell(2).attr, 0x71);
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
        {"\x1b(0_yz|{}~\x1b(B_", " <>#пL·_"_866},             // line drawing: a blank, ≤ ≥ ≠ π £ ·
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


// The emulator acts on the first private mode of a sequence only: each of
// the others takes effect too, in its order, split across writes or not.
TEST_F(ChildScreen, EveryPrivateModeOfOneSequenceTakesEffect) {
    const mouse_report click{1, true, false, 0, 4, 2};  // left button, column 5, row 3
    struct {
        const char* what;
        std::vector<std::string> writes;
        std::string reply;
    } cases[] = {
        {"SGR named first", {"\x1b[?1006;1000h"}, "\x1b[<0;5;3M"},
        {"SGR named last", {"\x1b[?1000;1006h"}, "\x1b[<0;5;3M"},
        {"split across writes", {"\x1b[?1006;10", "00h"}, "\x1b[<0;5;3M"},
        {"three, the X10 form", {"\x1b[?1049;1000;25h"}, "\x1b[M %#"},
        {"both off again", {"\x1b[?1000;1006h\x1b[?1006;1000l"}, ""},
        {"origin mode second, seen by the watch", {"\x1b[5;20r\x1b[?7;6h\x1b[1;1H\x1b[6n"}, "\x1b[1;1R"},
    };
    for (const auto& c : cases) {
        machine_reset();
        child_screen term;
        term.load_video_buffer();
        for (const std::string& w : c.writes) term.write(w);
        term.keys().mouse(click);
        EXPECT_EQ(term.replies(), c.reply) << c.what;
    }

    struct modes_front : front_end {
        void present() override {}
        bool wait_keys(key_queue&) override { return false; }
        void poll_keys(key_queue&) override {}
        void child_modes(bool shown, int) override { cursor_shown = shown; }
        bool cursor_shown = false;
    } front;
    child_screen term;
    term.load_video_buffer();
    term.write("\x1b[?25l");
    term.copy_to_video_buffer(false, &front);
    ASSERT_FALSE(front.cursor_shown);
    term.write("\x1b[?1049;25h");
    term.copy_to_video_buffer(false, &front);
    EXPECT_TRUE(front.cursor_shown);
}

// What the emulator does not answer, or not for every mode it keeps, is
// answered beside it.
TEST_F(ChildScreen, QuestionsTheEmulatorLeavesAreAnswered) {
    struct {
        const char* what;
        std::string bytes, reply;
        std::size_t split = 0;  // written in two, cut here
    } cases[] = {
        {"DA3", "\x1b[=c", "\x1bP!|00000000\x1b\\"},
        {"DA3 with its zero", "\x1b[=0c", "\x1bP!|00000000\x1b\\"},
        {"XTVERSION", "\x1b[>0q", "\x1bP>|bluepanel(" BP_TEST_VERSION ")\x1b\\"},
        {"DECREQTPARM, a report asked for", "\x1b[x\x1b[0x", "\x1b[2;1;1;128;128;1;0x\x1b[2;1;1;128;128;1;0x"},
        {"DECREQTPARM, one now only", "\x1b[1x", "\x1b[3;1;1;128;128;1;0x"},
        {"DECREQTPARM with another argument: no answer", "\x1b[2x\x1b[?1x", ""},
        {"OSC 10, ended by BEL", "\x1b]10;?\a", "\x1b]10;rgb:aaaa/aaaa/aaaa\a"},
        {"OSC 11, ended by ST", "\x1b]11;?\x1b\\", "\x1b]11;rgb:0000/0000/0000\x1b\\"},
        {"OSC 10 split across writes", "\x1b]10;?\x1b\\", "\x1b]10;rgb:aaaa/aaaa/aaaa\x1b\\", 6},
        {"another OSC: no answer", "\x1b]0;title\a", ""},
        {"DECRQM: the alternate screen, reset", "\x1b[?1049$p", "\x1b[?1049;2$y"},
        {"and set", "\x1b[?1049h\x1b[?1049$p\x1b[?47$p", "\x1b[?1049;1$y\x1b[?47;1$y"},
        {"80 columns", "\x1b[?3$p", "\x1b[?3;2$y"},
        {"mode 40, reset then set", "\x1b[?40$p\x1b[?40h\x1b[?40$p", "\x1b[?40;2$y\x1b[?40;1$y"},
        {"a mode the emulator answers itself", "\x1b[?25$p", "\x1b[?25;1$y"},
    };
    for (const auto& c : cases) {
        machine_reset();
        child_screen term;
        term.load_video_buffer();
        term.write(c.bytes.substr(0, c.split));
        term.write(c.bytes.substr(c.split));
        EXPECT_EQ(term.replies(), c.reply) << c.what;
    }
}

// xterm's 256 colours (its cube's steps are 0, 95, 135, 175, 215, 255, its
// greys 8 to 238 by 10) as the PC colour that looks nearest.
TEST(ChildColours, XtermsPaletteBecomesTheNearestPcColour) {
    struct {
        int index;
        rgb_value xterm;
        int pc;
    } cases[] = {
        {16, {0, 0, 0}, 0},        {17, {0, 0, 95}, 1},       {21, {0, 0, 255}, 1},
        {22, {0, 95, 0}, 2},       {46, {0, 255, 0}, 10},     {52, {95, 0, 0}, 4},
        {196, {255, 0, 0}, 4},     {201, {255, 0, 255}, 13},  {51, {0, 255, 255}, 11},
        {226, {255, 255, 0}, 14},  {94, {135, 95, 0}, 6},     {63, {95, 95, 255}, 9},
        {231, {255, 255, 255}, 15}, {232, {8, 8, 8}, 0},      {238, {68, 68, 68}, 8},
        {244, {128, 128, 128}, 7}, {250, {188, 188, 188}, 7}, {255, {238, 238, 238}, 15},
    };
    for (const auto& c : cases) {
        rgb_value got = xterm_colour(c.index);
        EXPECT_EQ(std::make_tuple(got.r, got.g, got.b), std::make_tuple(c.xterm.r, c.xterm.g, c.xterm.b)) << c.index;
        VTermColor v;
        vterm_color_indexed(&v, static_cast<std::uint8_t>(c.index));
        EXPECT_EQ(pc_colour(v), c.pc) << c.index;
        vterm_color_rgb(&v, static_cast<std::uint8_t>(c.xterm.r), static_cast<std::uint8_t>(c.xterm.g),
                        static_cast<std::uint8_t>(c.xterm.b));
        EXPECT_EQ(pc_colour(v), c.pc) << c.index << " as a direct colour";
    }
    // the first 16 are the PC's own, in the terminal's order
    VTermColor v;
    vterm_color_indexed(&v, 1);
    EXPECT_EQ(pc_colour(v), 4);
    vterm_color_indexed(&v, 12);
    EXPECT_EQ(pc_colour(v), 9);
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

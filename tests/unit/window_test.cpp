/*
 * Checks pop-up windows drawn over a known screen pattern: what opening paints, what is saved, and
 * what closing or releasing puts back. Every test follows the same path: fill the screen, open a
 * window directly or through a dialog call, compare cells and console state, and in most cases
 * close it and look for the pattern again. Screen, console, heap and the saved-window globals are
 * shared state, so the fixture resets the machine before each test. Positions are 1-based screen
 * coordinates, except cursor positions, which count from the active window's corner.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/pc/pc_machine_testing.h"
#include "headless.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "ui/window.h"

namespace bp {
namespace {

using test::attr_at;
using test::char_at;
using test::screen_text;

// Every cell different from its neighbours, so a misplaced save or restore shows.
void fill_pattern() {
    // Characters stay within A to Z and attributes within 0x10 to 0xEF, so no pattern cell can
    // pass for a frame glyph, a blank or the shadow attribute 0x08. One step right changes the
    // attribute by 7, one step down by 1, both modulo 0xE0.
    for (int y = 0; y < screen_rows; ++y)
        for (int x = 0; x < screen_cols; ++x)
            (*screen_ptr)[y][x] = {static_cast<unsigned char>('A' + (x + 3 * y) % 26),
                                   static_cast<unsigned char>(0x10 + (x * 7 + y) % 0xE0)};
}

// Must stay the same formula as fill_pattern, shifted by one because that loop counts from 0.
// Position (14, 6) gives 13 + 15 = 28, 28 % 26 = 2, so 'C', and attribute 0x10 + 96 = 0x70.
texel_struct pattern_at(int x, int y) {  // 1-based screen position
    return {static_cast<unsigned char>('A' + ((x - 1) + 3 * (y - 1)) % 26),
            static_cast<unsigned char>(0x10 + ((x - 1) * 7 + (y - 1)) % 0xE0)};
}

// Stops at the first differing cell, so a wholly wrong screen yields one located failure instead
// of one per cell.
bool screen_is_pattern() {
    for (int y = 1; y <= screen_rows; ++y)
        for (int x = 1; x <= screen_cols; ++x) {
            texel_struct p = pattern_at(x, y);
            if (char_at(x, y) != p.ch || attr_at(x, y) != p.attr) {
                ADD_FAILURE() << "cell " << x << "," << y << " changed";
                return false;
            }
        }
    return true;
}

// In every row of the table the frame lies three columns and one row inside the window: the error
// box spans 13..65 by 6..11, its frame 16..62 by 7..10.
struct geometry {
    const char* name;
    int sx, sy, ex, ey;
    unsigned char attr;
    int frame_l, frame_r, frame_t, frame_b;  // screen
    // The shadow row is ey + 1 and runs from sx + 2 to ex + 2; for the error box, row 12, columns
    // 15 to 67.
    int shadow_row, shadow_from, shadow_to;  // the row below
    // These columns start at ex + 1 and run from sy + 1 down to ey, so the corner below them
    // belongs to the shadow row.
    int shadow_c1, shadow_top, shadow_bottom;  // the two columns c1, c1 + 1
};

// The callers' windows, with frame and shadow as they must land on the screen.
const geometry callers[] = {
    {"error box", 13, 6, 65, 11, 0x40, 16, 62, 7, 10, 12, 15, 67, 66, 7, 11},
    {"message window", 16, 8, 62, 12, 0x70, 19, 59, 9, 11, 13, 18, 64, 63, 9, 12},
    {"line-edit dialog", 3, 12, 77, 19, 0x70, 6, 74, 13, 18, 20, 5, 79, 78, 13, 19},
    {"memory map", 4, 2, 76, 21, 0x70, 7, 73, 3, 20, 22, 6, 78, 77, 3, 21},
};

unsigned char frame_char(const geometry& g, int x, int y) {
    bool top = y == g.frame_t, bottom = y == g.frame_b;
    bool left = x == g.frame_l, right = x == g.frame_r;
    bool in_cols = x >= g.frame_l && x <= g.frame_r, in_rows = y >= g.frame_t && y <= g.frame_b;
    // Corners come before edges, since a corner also satisfies the edge conditions. The range
    // checks keep the margin outside the frame blank.
    if (top && left) return 0xC9;
    if (top && right) return 0xBB;
    if (bottom && left) return 0xC8;
    if (bottom && right) return 0xBC;
    if ((top || bottom) && in_cols) return 0xCD;
    if ((left || right) && in_rows) return 0xBA;
    return ' ';
}

bool in_shadow(const geometry& g, int x, int y) {
    if (y == g.shadow_row) return x >= g.shadow_from && x <= g.shadow_to;
    return (x == g.shadow_c1 || x == g.shadow_c1 + 1) && y >= g.shadow_top && y <= g.shadow_bottom;
}

class Window : public ::testing::Test {
protected:
    void SetUp() override { machine_reset(); }
};

// The ASSERTs leave the test at the first wrong cell, so later table entries are then not tried.
TEST_F(Window, FrameShadowAndClearingOfTheCallersWindows) {
    for (const geometry& g : callers) {
        SCOPED_TRACE(g.name);
        machine_reset();
        fill_pattern();
        make_window(g.sx, g.sy, g.ex, g.ey, g.attr);
        for (int y = 1; y <= screen_rows; ++y)
            for (int x = 1; x <= screen_cols; ++x) {
                texel_struct p = pattern_at(x, y);
                bool inside = x >= g.sx && x <= g.ex && y >= g.sy && y <= g.ey;
                if (inside) {
                    ASSERT_EQ(char_at(x, y), frame_char(g, x, y)) << x << "," << y;
                    ASSERT_EQ(attr_at(x, y), g.attr) << x << "," << y;
                } else if (in_shadow(g, x, y)) {
                    // The shadow recolours a cell but keeps its character.
                    ASSERT_EQ(char_at(x, y), p.ch) << x << "," << y;
                    ASSERT_EQ(attr_at(x, y), 0x08) << x << "," << y;
                } else {
                    ASSERT_EQ(char_at(x, y), p.ch) << x << "," << y;
                    ASSERT_EQ(attr_at(x, y), p.attr) << x << "," << y;
                }
            }
        text_info now;
        gettextinfo(&now);
        EXPECT_EQ(now.winleft, g.sx);
        EXPECT_EQ(now.wintop, g.sy);
        EXPECT_EQ(now.winright, g.ex);
        EXPECT_EQ(now.winbottom, g.ey);
        EXPECT_EQ(now.attribute, g.attr);
        EXPECT_EQ(now.curx, 1);
        EXPECT_EQ(now.cury, 1);
        EXPECT_EQ(msx, g.sx);
        EXPECT_EQ(msy, g.sy);
        // The recorded rectangle reaches past the window to include the shadow, which closing must
        // also restore.
        EXPECT_EQ(mex, g.shadow_to);
        EXPECT_EQ(mey, g.shadow_row);
        close_window();
    }
}

TEST_F(Window, CloseRestoresEveryCellAndTheConsoleState) {
    for (const geometry& g : callers) {
        SCOPED_TRACE(g.name);
        machine_reset();
        fill_pattern();
        // Window, colour and cursor all differ from the reset state, so restoring mere defaults
        // would be noticed.
        window(2, 3, 79, 24);
        textattr(0x1E);
        gotoxy(11, 5);
        text_info before;
        gettextinfo(&before);
        make_window(g.sx, g.sy, g.ex, g.ey, g.attr);
        // At 72 characters this wraps in the 53- and 47-column windows and fits on one row of the
        // two wider ones.
        cputs("text written by the caller, long enough to wrap onto the next row or two");
        close_window();
        EXPECT_TRUE(screen_is_pattern());
        text_info after;
        gettextinfo(&after);
        EXPECT_EQ(0, std::memcmp(&before, &after, sizeof before));
        EXPECT_EQ(heap_blocks(), 0u);
        EXPECT_EQ(sbm, nullptr);
    }
}

// Drawing and console restore must not depend on the allocation; only the cell restore does.
TEST_F(Window, WithoutMemoryTheWindowShowsAndClosingOnlyRestoresTheConsole) {
    fill_pattern();
    gotoxy(7, 9);
    set_heap_exhausted(true);
    make_window(13, 6, 65, 11, 0x40);
    EXPECT_EQ(sbm, nullptr);
    EXPECT_EQ(char_at(16, 7), 0xC9);
    EXPECT_EQ(attr_at(66, 7), 0x08);
    close_window();
    // Nothing was saved, so the frame stays; the console is the caller's again.
    EXPECT_EQ(char_at(16, 7), 0xC9);
    EXPECT_EQ(attr_at(20, 8), 0x40);
    EXPECT_EQ(wherex(), 7);
    EXPECT_EQ(wherey(), 9);
    text_info now;
    gettextinfo(&now);
    EXPECT_EQ(now.winright, 80);
    EXPECT_EQ(now.attribute, 0x07);
}

// Releasing gives up the saved cells without redrawing, and the text window stays active.
TEST_F(Window, ReleaseDropsTheSavedCellsAndLeavesTheWindow) {
    fill_pattern();
    make_window(4, 2, 76, 21, 0x70);
    ASSERT_EQ(heap_blocks(), 1u);
    release_window();
    EXPECT_EQ(heap_blocks(), 0u);
    EXPECT_EQ(sbm, nullptr);
    EXPECT_EQ(char_at(7, 3), 0xC9);
    text_info now;
    gettextinfo(&now);
    EXPECT_EQ(now.winleft, 4);
    EXPECT_EQ(now.winbottom, 21);
}

TEST_F(Window, ErrorBoxShowsTitleMessageAndPromptThenRestores) {
    const std::string long51(51, 'x');
    struct {
        const char* msg;
        // Window column to screen column: (52 - 10) / 2 = 21, then 13 + 21 - 1 = 33.
        int col;  // screen column of the message on row 8; 0: not on row 8
    } cases[] = {
        {"Disk error", 13 + (52 - 10) / 2 - 1},
        {"", 0},
        {long51.c_str(), 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.msg);
        // Without this flag, a callback that never ran would skip its checks and the test would
        // still pass.
        bool seen = false;
        auto out = test::run_with_keys(
            [&] {
                fill_pattern();
                gotoxy(40, 20);
                prerr(c.msg);
            },
            {bios_key::f5},
            [&](std::size_t) {
                seen = true;
                EXPECT_EQ(screen_text(7, 35, 41), " Error ");
                EXPECT_EQ(char_at(34, 7), 0xCD);
                // The 51-character message overwrites the frame from column 42, so the cell after
                // the title is checked for shorter ones only.
                if (std::strlen(c.msg) < 51) {
                    EXPECT_EQ(char_at(42, 7), 0xCD);
                }
                EXPECT_EQ(screen_text(9, 30, 42), "Press any key");
                EXPECT_TRUE(test::attrs_are(8, 13, 65, 0x40));
                std::string msg(c.msg);
                // At 51 characters (52 - 51) / 2 is 0, while 50 still gives column 1. The text
                // fills columns 42 to 65, 24 characters, and the other 27 start at column 13 of
                // the next row.
                if (msg.size() >= 51) {
                    // No column for it: the message runs on after the title and wraps.
                    EXPECT_EQ(screen_text(7, 42, 65), std::string(24, 'x'));
                    EXPECT_EQ(screen_text(8, 13, 39), std::string(27, 'x'));
                } else if (c.col) {
                    EXPECT_EQ(screen_text(8, c.col, c.col + int(msg.size()) - 1), msg);
                    EXPECT_EQ(char_at(c.col - 1, 8), ' ');
                    EXPECT_EQ(char_at(c.col + int(msg.size()), 8), ' ');
                } else {
                    EXPECT_EQ(screen_text(8, 17, 61), std::string(45, ' '));
                }
            });
        EXPECT_TRUE(seen);
        EXPECT_EQ(out.keys_left, 0u);
        EXPECT_TRUE(screen_is_pattern());
        EXPECT_EQ(wherex(), 40);
        EXPECT_EQ(wherey(), 20);
        EXPECT_EQ(heap_blocks(), 0u);
    }
}

TEST_F(Window, MessageWindowCentresItsTextAndStaysOpen) {
    fill_pattern();
    out_str("Delete?");
    // window column (46 - 7) / 2 = 19, row 3: screen column 34, row 10
    EXPECT_EQ(screen_text(10, 34, 40), "Delete?");
    EXPECT_EQ(char_at(33, 10), ' ');
    EXPECT_EQ(attr_at(34, 10), 0x70);
    EXPECT_EQ(char_at(19, 9), 0xC9);
    text_info now;
    gettextinfo(&now);
    EXPECT_EQ(now.winleft, 16);
    EXPECT_EQ(now.winbottom, 12);
    // The saved cells remain allocated until the caller closes the window.
    EXPECT_EQ(heap_blocks(), 1u);
    close_window();
    EXPECT_TRUE(screen_is_pattern());
}

}  // namespace
}  // namespace bp

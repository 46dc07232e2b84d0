/*
 * Drives the modal text-entry dialog edit_string with scripted keys or raw terminal reads, and
 * checks its return value, the edited buffer, the screen cells, the beeps and the console state it
 * leaves behind. Most tests go through run_dialog, which fills a buffer, runs the dialog under the
 * key script and returns the outcome in a dialog_run. What shows while the dialog is open has to
 * be read in the before_key callback, since the dialog puts the old screen back when it closes.
 * Expected positions are written as window coordinates and converted by scol and srow for the
 * screen helpers, while wherex and wherey are compared with window coordinates directly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/pc/pc_machine_testing.h"
#include "headless.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "ui/edit_string.h"

namespace bp {
namespace {

using test::attr_at;
using test::attrs_are;
using test::char_at;
using test::key_text;
using test::screen_text;
using keys = std::vector<std::uint16_t>;

// The dialog's window starts at screen column 3, row 12.
int scol(int window_col) { return window_col + 2; }
// Both coordinates count from 1, so window column 6, row 4 is screen column 8, row 15.
int srow(int window_row) { return window_row + 11; }

// The starting values mark a dialog that never returned: -1 is neither confirm (1) nor cancel (0),
// and ended stays false.
struct dialog_run {
    int result = -1;
    std::string text;
    bool ended = false;
};

// The left operand is a copy, so shared sequences such as enter and esc stay unchanged when cases
// chain them.
keys operator+(keys a, const keys& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The proposal may have at most 79 characters, as its terminator must fit in the buffer too.
// before_key gets the index of the key about to be delivered, so index 0 sees the freshly drawn
// dialog.
dialog_run run_dialog(const std::string& proposed, const keys& ks, const char* header = " Copy file(s) ",
                      const std::function<void(std::size_t)>& before_key = {}) {
    dialog_run r;
    char buf[80];
    std::memset(buf, 'Q', sizeof buf);  // stale bytes past the text must not show
    std::memcpy(buf, proposed.c_str(), proposed.size() + 1);
    test::run_with_keys(
        [&] {
            r.result = edit_string(header, "Enter the name:", buf);
            r.ended = true;
        },
        ks, before_key);
    // Bounds the string read below even if the dialog left no terminator.
    buf[sizeof buf - 1] = 0;
    r.text = buf;
    return r;
}

TEST(EditString, KeysEditTheTextAndChooseTheResult) {
    const std::string s58(58, 'p'), s60(60, 'q'), s63(63, 'r');
    const keys enter{bios_key::enter}, esc{bios_key::esc};
    struct {
        const char* what;
        std::string proposed;
        // The limit stops typing, not the proposal: 58 characters take x and y and refuse z, while
        // 63 refuse z at once and a backspace leaves 62.
        keys ks;
        int result;
        std::string text;
    } cases[] = {
        {"typing appends", "AB", key_text("c d") + enter, 1, "ABc d"},
        {"typing stops at 60", s58, key_text("xyz") + enter, 1, s58 + "xy"},
        {"a long proposal only shortens", s63, key_text("z") + keys{bios_key::backspace} + enter, 1,
         s63.substr(0, 62)},
        {"60 then backspace then type", s60, keys{bios_key::backspace} + key_text("Z") + enter, 1,
         s60.substr(0, 59) + "Z"},
        {"backspace on empty does nothing", "",
         keys{bios_key::backspace, bios_key::backspace} + key_text("a") + enter, 1, "a"},
        {"backspace removes the last", "abc", keys{bios_key::backspace, bios_key::backspace} + enter, 1, "a"},
        // The character byte alone decides, whatever the scan code.
        {"ASCII and code page 866 are typed, control bytes not", "",
         keys{0x011F, 0x0E7F, 0x3080, 0x00FF, 0x1C0A, 0x0F09, bios_key::f1, bios_key::up, bios_key::home,
              0x3920, 0x3B7E, 0x4821, 0x0061} + enter,
         1, "\x80\xFF ~!a"},
        {"right selects cancel", "x", keys{bios_key::right} + enter, 0, "x"},
        {"right at cancel stays", "x", keys{bios_key::right, bios_key::right, bios_key::left} + enter, 1, "x"},
        {"left at confirm stays", "x", keys{bios_key::left, bios_key::right} + enter, 0, "x"},
        {"right then left confirms", "x", keys{bios_key::right, bios_key::left} + enter, 1, "x"},
        {"esc on confirm cancels", "x", esc, 0, "x"},
        {"esc on cancel cancels", "x", keys{bios_key::right} + esc, 0, "x"},
        {"esc keeps the edits", "ab", key_text("c") + keys{bios_key::backspace, bios_key::backspace} + esc, 0,
         "a"},
        {"nothing typed", "", enter, 1, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialog_run r = run_dialog(c.proposed, c.ks);
        // Without a finished dialog the result and text mean nothing, so the comparisons are not
        // reached.
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.text, c.text);
    }
}

// A refused character says so: a beep for each one typed, one for a paste.
TEST(EditString, TheLimitBeepsForEachRefusedKeyAndOnceForAPaste) {
    // Shared by the runs and refilled by each one, so its text can be checked after run has
    // returned the beep count.
    char buf[64];
    auto run = [&](const std::string& proposed, std::vector<std::string> reads) {
        std::strcpy(buf, proposed.c_str());
        unsigned before = 0;
        test::run_with_reads([&] {
            // The count is sampled just before the dialog opens, so beeps of earlier runs drop out
            // of the difference.
            before = console_beeps();
            edit_string(" Copy file(s) ", "to:", buf);
        }, std::move(reads));
        return console_beeps() - before;
    };
    // From 58 characters x and y reach the limit of 60; z and w are refused, one beep each.
    EXPECT_EQ(run(std::string(58, 'p'), {"x", "y", "z", "w", "\r"}), 2u);
    EXPECT_EQ(std::string(buf), std::string(58, 'p') + "xy");
    // The escape sequences bracket a paste, so the same two refused characters share one beep.
    EXPECT_EQ(run(std::string(58, 'p'), {"\x1b[200~xyzw\x1b[201~", "\r"}), 1u);
    EXPECT_EQ(std::string(buf), std::string(58, 'p') + "xy");
    // A pasted line break is no Enter; a pasted Cyrillic name is typed.
    EXPECT_EQ(run("", {"\x1b[200~Папка\ndel *\x1b[201~", "\x1b[C", "\r"}), 0u);
    // One code page 866 byte for each of the five letters; nothing after the line break gets into
    // the text.
    EXPECT_EQ(std::string(buf), "\x8F\xA0\xAF\xAA\xA0");
}

TEST(EditString, LayoutCellsAndAttributes) {
    const char* header = " Make directory ";  // 16 characters
    int seen = 0;
    run_dialog("ABC", keys{bios_key::right, bios_key::enter}, header, [&](std::size_t i) {
        ++seen;
        // The button is the 16-character header plus two characters at either end, 20 cells, so it
        // spans window columns 14 to 33.
        int conf = scol(30 - 16);  // confirm button, window column 14
        if (i == 0) {
            EXPECT_EQ(screen_text(srow(2), scol((74 - 16) / 2), scol((74 - 16) / 2) + 15), header);
            EXPECT_EQ(char_at(scol((74 - 16) / 2) - 1, srow(2)), 0xCD);  // frame goes on beside it
            EXPECT_TRUE(attrs_are(srow(2), scol(1), scol(75), 0x70));
            EXPECT_EQ(screen_text(srow(3), scol(6), scol(20)), "Enter the name:");
            // The field is 62 cells wide, window columns 6 to 67: three letters and 59 blanks.
            EXPECT_EQ(screen_text(srow(4), scol(6), scol(67)), "ABC" + std::string(59, ' '));
            EXPECT_TRUE(attrs_are(srow(4), scol(6), scol(67), 0x07));
            EXPECT_EQ(attr_at(scol(5), srow(4)), 0x70);
            EXPECT_EQ(attr_at(scol(68), srow(4)), 0x70);
            EXPECT_EQ(screen_text(srow(5), scol(4), scol(72)), "╟" + [] {
                std::string line;
                for (int k = 0; k < 67; ++k) line += "─";
                return line;
            }() + "╢");
            EXPECT_TRUE(attrs_are(srow(5), scol(4), scol(72), 0x70));
            EXPECT_EQ(screen_text(srow(6), conf, scol(33)), "[  Make directory  ]");
            EXPECT_TRUE(attrs_are(srow(6), conf, scol(33), 0x07));
            EXPECT_EQ(screen_text(srow(6), scol(39), scol(48)), "[ Cansel ]");
            EXPECT_TRUE(attrs_are(srow(6), scol(39), scol(48), 0x70));
            EXPECT_EQ(wherex(), 3 + 6);  // just behind the text
            EXPECT_EQ(wherey(), 4);
        } else {
            // This call comes after the right key, so the highlight 0x07 has moved from confirm to
            // cancel.
            EXPECT_TRUE(attrs_are(srow(6), conf, scol(33), 0x70));
            EXPECT_TRUE(attrs_are(srow(6), scol(39), scol(48), 0x07));
        }
    });
    EXPECT_EQ(seen, 2);
}

TEST(EditString, TypingAndErasingShowInTheField) {
    std::string at_wait;
    int cx = 0;
    run_dialog("", key_text("abc") + keys{bios_key::backspace, bios_key::enter}, " Copy file(s) ",
               [&](std::size_t i) {
                   // Index 4 is the wait for Enter, after a, b, c and the backspace were handled;
                   // the cell of the erased c must be blank again.
                   if (i == 4) {
                       at_wait = screen_text(srow(4), scol(6), scol(9));
                       cx = wherex();
                   }
               });
    EXPECT_EQ(at_wait, "ab  ");
    // Two characters from window column 6 put the cursor at 8.
    EXPECT_EQ(cx, 8);
    EXPECT_EQ(attr_at(scol(8), srow(4)), 0x07);
}

TEST(EditString, LongProposalFillsTheFieldWithoutBlanks) {
    const std::string s62(62, 'w'), s63 = std::string(62, 'w') + "Y";
    std::string row62, row63;
    int cx62 = 0;
    run_dialog(s62, {bios_key::enter}, " Copy file(s) ", [&](std::size_t) {
        // Reads one cell more than the field, to show that 62 characters fill it exactly and leave
        // the next cell blank.
        row62 = screen_text(srow(4), scol(6), scol(68));
        cx62 = wherex();
    });
    EXPECT_EQ(row62, s62 + " ");
    EXPECT_EQ(cx62, 68);
    run_dialog(s63, {bios_key::enter}, " Copy file(s) ", [&](std::size_t) {
        row63 = screen_text(srow(4), scol(6), scol(69));
    });
    EXPECT_EQ(row63, s63 + " ");  // runs one cell past the field
}

TEST(EditString, ScreenAndConsoleAreRestored) {
    // Both flags start false, so a run that stops before the comparisons fails the test.
    bool same = false, console_same = false;
    test::run_with_keys(
        [&] {
            for (int y = 0; y < screen_rows; ++y)
                for (int x = 0; x < screen_cols; ++x)
                    (*screen_ptr)[y][x] = {static_cast<unsigned char>('a' + (x + y) % 26),
                                           static_cast<unsigned char>(x ^ (y << 3))};
            // A copy of all 80 x 25 = 2000 cells, two bytes each, hence the 4000 bytes compared
            // below. Characters and attributes vary with position, so misplaced cells show up.
            std::vector<texel_struct> before(&(*screen_ptr)[0][0], &(*screen_ptr)[0][0] + 2000);
            // Window, colour and cursor get distinctive values, so that merely resetting the
            // console to defaults would not pass.
            window(1, 1, 80, 23);
            textattr(0x17);
            gotoxy(12, 22);
            text_info ti_before, ti_after;
            gettextinfo(&ti_before);
            char buf[64] = "C:\\DOS";
            edit_string(" Rename file(s) ", "Rename to:", buf);
            gettextinfo(&ti_after);
            same = std::memcmp(before.data(), &(*screen_ptr)[0][0], 4000) == 0;
            console_same = std::memcmp(&ti_before, &ti_after, sizeof ti_before) == 0;
            // Checked right after the dialog returns: no heap block may be left allocated.
            EXPECT_EQ(heap_blocks(), 0u);
        },
        key_text("xyz") + keys{bios_key::right, bios_key::enter});
    EXPECT_TRUE(same);
    EXPECT_TRUE(console_same);
}

}  // namespace
}  // namespace bp

// The mouse as the shell's key reads see it: the terminal's reports become
// presses on the PC's cells (left, right, the wheel; releases, moves and the
// middle button are nothing), a second left press on the same cell is a
// double click, and a read that does not take the mouse never sees it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless.h"
#include "host/terminal/key_decoder.h"
#include "pc/keyboard.h"
#include "pc/keys.h"
#include "pc/mouse.h"

namespace bp {
namespace {

using kind = mouse_event::kind_t;

std::vector<key_event> decode(const std::string& bytes, bool reports_on = false) {
    key_decoder d;
    d.mouse_reports(reports_on);
    key_queue q;
    d.feed(bytes.data(), bytes.size(), q);
    d.flush_pending(q);
    return {q.begin(), q.end()};
}

key_event act(kind k, int x, int y) {
    key_event e{bios_key::mouse, 0};
    e.mouse = {k, static_cast<unsigned char>(x), static_cast<unsigned char>(y)};
    return e;
}

TEST(Mouse, ReportsBecomePressesOnTheScreensCells) {
    struct {
        const char* what;
        std::string bytes;
        bool reports_on;
        std::vector<key_event> want;
    } cases[] = {
        {"left press and release", "\x1b[<0;5;3M\x1b[<0;5;3m", false, {act(mouse_event::left, 5, 3)}},
        {"right press", "\x1b[<2;80;25M", false, {act(mouse_event::right, 80, 25)}},
        {"the wheel", "\x1b[<64;1;1M\x1b[<65;2;2M", false, {act(mouse_event::wheel_up, 1, 1), act(mouse_event::wheel_down, 2, 2)}},
        {"a press with Ctrl is still a press", "\x1b[<16;4;4M", false, {act(mouse_event::left, 4, 4)}},
        {"middle button, a drag, a move", "\x1b[<1;5;3M\x1b[<32;6;3M\x1b[<35;7;3M", false, {}},
        {"beyond the 80 x 25 screen", "\x1b[<0;81;3M\x1b[<0;5;26M", false, {}},
        {"the original form while the shell asked", "\x1b[M !!\x1b[M#!!", true, {act(mouse_event::left, 1, 1)}},
    };
    for (const auto& c : cases) EXPECT_EQ(decode(c.bytes, c.reports_on), c.want) << c.what;
}

// Each read of the terminal is one wait of the program.
struct reads_seen {
    std::vector<int> codes;
    std::vector<mouse_event> acts;
};

reads_seen take_all(std::vector<std::string> reads, int n) {
    reads_seen seen;
    test::run_with_reads(
        [&] {
            for (int i = 0; i < n; ++i) {
                mouse_event ev;
                int code = key_or_mouse(ev);
                seen.codes.push_back(code);
                if (code == bios_key::mouse) seen.acts.push_back(ev);
            }
        },
        std::move(reads));
    return seen;
}

TEST(Mouse, ASecondPressOnTheSameCellIsADoubleClick) {
    const std::string left = "\x1b[<0;5;3M\x1b[<0;5;3m", other = "\x1b[<0;6;3M\x1b[<0;6;3m";
    reads_seen seen = take_all({left + left + left, other, left, "\x1b[<2;5;3M"}, 6);
    std::vector<kind> kinds;
    for (const mouse_event& e : seen.acts) kinds.push_back(e.kind);
    // The third press begins a new pair; a press on another cell is none.
    EXPECT_EQ(kinds, (std::vector<kind>{mouse_event::left, mouse_event::double_left, mouse_event::left,
                                        mouse_event::left, mouse_event::left, mouse_event::right}));
}

TEST(Mouse, AReadThatDoesNotTakeTheMousePassesOverIt) {
    int key = 0, waiting = -1;
    test::run_with_reads(
        [&] {
            key = bioskey(0);
            waiting = kbhit();
        },
        {"\x1b[<0;5;3M\x1b[<0;5;3mx\x1b[<0;5;3M"});
    EXPECT_EQ(key, 0x2D78);
    EXPECT_EQ(waiting, 0) << "a click waiting is no key";
    reads_seen seen = take_all({"\x1b[<0;5;3Mx"}, 2);
    EXPECT_EQ(seen.codes, (std::vector<int>{bios_key::mouse, 0x2D78}));
}

}  // namespace
}  // namespace bp

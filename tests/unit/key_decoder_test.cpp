#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "headless.h"
#include "host/pc/front_end.h"
#include "host/terminal/key_decoder.h"

namespace bp {
namespace {

using namespace test;
using codes = std::vector<std::uint16_t>;

// Feeds each part as a separate read, then (when asked) tells the decoder
// the terminal has gone quiet, as the view's short timeout does.
codes decode(const std::vector<std::string>& parts, bool timeout = true) {
    key_decoder d;
    key_queue q;
    for (const auto& p : parts) d.feed(p.data(), p.size(), q);
    // Bytes that might still begin a longer sequence are held until this call. A lone Esc comes
    // out as the Esc key here, while an unfinished "\x1b[1;5" comes out as nothing. With timeout
    // false, only what the bytes themselves complete is returned.
    if (timeout) d.flush_pending(q);
    codes out;
    // The paste number is dropped, so a typed and a pasted character look the same to callers of
    // decode().
    for (const key_event& k : q) out.push_back(k.code);
    return out;
}

struct sequence_case {
    const char* what;
    // Built from a plain literal, so the bytes stop at the first NUL. A hex escape takes in every
    // hex digit after it, which is why Alt-1 has to be written as two adjoining literals, "\x1b"
    // "1".
    std::string bytes;
    codes want;
};

TEST(KeyDecoder, TerminalSequencesGiveBiosCodes) {
    const sequence_case cases[] = {
        // F1..F4 in the xterm, VT220, Linux console and CSI forms
        {"xterm F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {bios_key::f1, bios_key::f2, bios_key::f3, bios_key::f4}},
        {"vt220 F1-F4", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {bios_key::f1, bios_key::f2, bios_key::f3, bios_key::f4}},
        {"linux F1-F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {bios_key::f1, bios_key::f2, bios_key::f3, bios_key::f4, bios_key::f5}},
        {"F5-F10", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
         {bios_key::f5, bios_key::f6, bios_key::f7, bios_key::f8, bios_key::f9, bios_key::f10}},
        {"arrows CSI", "\x1b[A\x1b[B\x1b[C\x1b[D", {bios_key::up, bios_key::down, bios_key::right, bios_key::left}},
        {"arrows SS3", "\x1bOA\x1bOB\x1bOC\x1bOD", {bios_key::up, bios_key::down, bios_key::right, bios_key::left}},
        {"home/end", "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
         {bios_key::home, bios_key::end, bios_key::home, bios_key::end, bios_key::home, bios_key::end, bios_key::home, bios_key::end}},
        {"insert, delete, pages", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {bios_key::insert, 0x5300, bios_key::pgup, bios_key::pgdn}},
        {"shift pages, as the grey keys", "\x1b[5;2~\x1b[6;2~", {bios_key::pgup, bios_key::pgdn}},
        // Enter, Ctrl-Enter in every form, and the keys terminals share
        {"enter", "\r", {bios_key::enter}},
        {"ctrl-j", "\n", {bios_key::ctrl_enter}},
        {"kitty ctrl-enter", "\x1b[13;5u", {bios_key::ctrl_enter}},
        {"modifyOtherKeys ctrl-enter", "\x1b[27;5;13~", {bios_key::ctrl_enter}},
        {"alt-enter, as ESC CR and in the kitty form, is ctrl-enter", "\x1b\r\x1b[13;3u\x1b[27;3;13~",
         {bios_key::ctrl_enter, bios_key::ctrl_enter, bios_key::ctrl_enter}},
        {"shift-enter is enter", "\x1b[13;2u", {bios_key::enter}},
        {"kitty keypad: enter, 1, ctrl-enter, up, delete", "\x1b[57414u\x1b[57400u\x1b[57414;5u\x1b[57419u\x1b[57426u",
         {bios_key::enter, 0x4F31, bios_key::ctrl_enter, bios_key::up, 0x5300}},
        {"kitty keys of its own are no text", "\x1b[57376u\x1b[57441;2u", {}},
        {"ctrl-o", "\x0f", {bios_key::ctrl_o}},
        {"ctrl-r, and in the kitty form", "\x12\x1b[114;5u", {bios_key::ctrl_r, bios_key::ctrl_r}},
        {"backspace as DEL and as ^H", "\x7f\x08", {bios_key::backspace, bios_key::backspace}},
        {"tab, shift-tab", "\t\x1b[Z", {0x0F09, 0x0F00}},
        {"ctrl letters", "\x01\x03\x1a", {0x1E01, 0x2E03, 0x2C1A}},
        {"printable", "a Z~1", {0x1E61, 0x3920, 0x2C5A, 0x297E, 0x0231}},
        // Alt-1 .. Alt-0 are the F-keys for terminals that keep those
        {"alt digits", "\x1b" "1\x1b" "5\x1b" "9\x1b" "0", {bios_key::f1, bios_key::f5, bios_key::f9, bios_key::f10}},
        {"alt letter", "\x1bx", {0x2D00}},
        // 8-bit meta: Alt sets the eighth bit, as a byte or (UTF-8) as U+0080 + key
        {"8-bit meta alt-1, alt-0, alt-x", "\xb1\xc2\xb1\xc2\xb0\xf8", {bios_key::f1, bios_key::f1, bios_key::f10, 0x2D00}},
        // ESC [ M is no mouse report unless reports are on: it eats nothing after it
        {"ctrl-delete of st, then keys", "\x1b[Mab", {0x1E61, 0x3062}},
        // modifiers: Shift is the plain grey key, Ctrl and Alt the BIOS codes
        {"modified arrows", "\x1b[1;2A\x1b[1;5D\x1b[1;3C", {bios_key::up, 0x7300, 0x9D00}},
        {"modified F-keys", "\x1b[1;2P\x1b[15;5~\x1bO5R", {0x5400, 0x6200, 0x6000}},
        {"rxvt", "\x1b[2$\x1b[11^\x1bOa\x1b[b", {bios_key::insert, 0x5E00, 0x8D00, bios_key::down}},
        {"vt220 F13, F20: Shift-F1, Shift-F8", "\x1b[25~\x1b[34~", {0x5400, 0x5B00}},
        {"sun F1, F10, Insert, Home", "\x1b[224z\x1b[233z\x1b[247z\x1b[214z",
         {bios_key::f1, bios_key::f10, bios_key::insert, bios_key::home}},
        {"keypad application: Enter, 0, and + - * / . with the keypad's scan codes", "\x1bOM\x1bOp\x1bOk\x1bOm\x1bOj\x1bOo\x1bOn",
         {bios_key::enter, 0x5230, bios_key::keypad_plus, bios_key::keypad_minus, bios_key::keypad_star, 0x352F, 0x532E}},
        {"kitty ctrl/alt letters", "\x1b[97;5u\x1b[49;3u\x1b[27u", {0x1E01, bios_key::f1, bios_key::esc}},
        // what is not a key is swallowed whole, never typed
        {"focus, paste marks, a mouse release", "\x1b[I\x1b[200~x\x1b[201~\x1b[<0;3;4m", {0x2D78}},
        {"unknown", "\x1b[99~\x1b[1;5X\x1bOz", {}},
        // text beyond ASCII: cp866 letters with no scan code
        {"cyrillic", "Жж", {0x86, 0xA6}},
        {"outside cp866", "€", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(decode({c.bytes}), c.want) << c.what;
}

// All four run without the timeout: the last byte of a sequence must release its key by itself,
// however the reads cut it.
TEST(KeyDecoder, SequencesSplitAcrossReads) {
    const std::vector<std::string> f5 = {"\x1b", "[", "1", "5", "~"};
    EXPECT_EQ(decode(f5, false), codes{bios_key::f5});
    // Ctrl-Up, cut inside its parameters; rxvt's "\x1bOa" gives the same 0x8D00.
    EXPECT_EQ(decode({"\x1b[1;", "5A"}, false), codes{0x8D00});
    // The two UTF-8 bytes of Ж, one a read, joined into the single cp866 code 0x86.
    EXPECT_EQ(decode({"\xd0", "\x96"}, false), codes{0x86});
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(decode({"x\x1b[2", "~y"}, false), (codes{0x2D78, bios_key::insert, 0x1579}));
}

// Codes with the number of their paste (0 for typed keys), and the
// refusals counted: what the view and the key cycle go by.
struct paste_outcome {
    std::vector<key_event> keys;
    unsigned refusals = 0;
    // Taken before the flush, so it tells whether the decoder was still waiting when the reads ran
    // out.
    bool pending = false;
};

paste_outcome decode_events(const std::vector<std::string>& parts) {
    key_decoder d;
    key_queue q;
    for (const auto& p : parts) d.feed(p.data(), p.size(), q);
    // Must come before flush_pending, which settles a held Esc and would leave pending() false
    // whatever the input.
    paste_outcome out{{}, d.refusals(), d.pending()};
    d.flush_pending(q);
    out.keys.assign(q.begin(), q.end());
    return out;
}

// Goes byte by byte, so it suits ASCII only: a Cyrillic letter would become two keys. Cases with
// such letters spell out their codes instead.
std::vector<key_event> pasted(const std::string& ascii, unsigned paste) {
    std::vector<key_event> out;
    for (char c : ascii) out.push_back({key_char(c), paste});
    return out;
}

// The left side is taken by value, so the append changes a private copy.
std::vector<key_event> operator+(std::vector<key_event> a, const std::vector<key_event>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Pastes are numbered from 1 in each decoder, and a key typed after the end mark is back to 0. A
// line break cuts the text, and the rest up to the end mark is discarded: "ls\r\nrm x\n" leaves
// "ls". Inside a paste an Esc that starts no end mark is dropped alone, so "\x1b[A" leaves the
// characters "[A".
TEST(KeyDecoder, BracketedPasteIsOneActOfItsCharacters) {
    const std::string on = "\x1b[200~", off = "\x1b[201~";
    const std::vector<key_event> typed_x = {{0x2D78, 0}};
    struct {
        const char* what;
        std::vector<std::string> parts;
        std::vector<key_event> want;
        // A paste counts once however many characters it loses, a typed character each time: "€a€"
        // pasted and then "€€" typed make 1 + 2 = 3.
        unsigned refusals;
    } cases[] = {
        {"marks around text", {on + "ab" + off + "x"}, pasted("ab", 1) + typed_x, 0},
        {"marks split across reads", {"\x1b[20", "0~a", "b\x1b", "[201", "~x"},
         pasted("ab", 1) + typed_x, 0},
        {"utf-8 split inside a paste", {on + "\xd0", "\x96" + off}, {{0x86, 1}}, 0},
        {"line break ends the text, presses nothing", {on + "ls\r\nrm x\n" + off + "x"},
         pasted("ls", 1) + typed_x, 0},
        {"control bytes and a stray Esc are not keys", {on + "a\tb\x1b[Ac\x7f" + off},
         pasted("ab[Ac", 1), 0},
        {"over-long paste kept to the longest line's worth",
         {on + std::string(200, 'a') + off + "x"}, pasted(std::string(longest_paste, 'a'), 1) + typed_x, 0},
        {"two pastes are two acts", {on + "a" + off + on + "b" + off}, pasted("a", 1) + pasted("b", 2), 0},
        {"outside cp866: one refusal a paste", {on + "€a€" + off + "€€"}, pasted("a", 1), 3},
        {"cyrillic letters give cp866 codes", {on + "Папка" + off + "ё"},
         {{0x8F, 1}, {0xA0, 1}, {0xAF, 1}, {0xAA, 1}, {0xA0, 1}, {0xF1, 0}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        paste_outcome got = decode_events(c.parts);
        EXPECT_EQ(got.keys, c.want);
        EXPECT_EQ(got.refusals, c.refusals);
    }
}

// A paste whose end mark never comes ends after its own (longer) quiet,
// or after so many bytes, and what follows is typed again.
TEST(KeyDecoder, AnUnfinishedPasteEndsAfterItsWaitOrItsSize) {
    key_decoder d;
    key_queue q;
    d.feed("\x1b[200~abc", 10, q);
    EXPECT_FALSE(d.pending());  // a short quiet does not end it: the terminal may pause in it
    EXPECT_EQ(d.wait_ms(), open_paste_wait_ms);
    d.flush_pending(q);  // the paste's quiet has passed
    d.feed("x", 1, q);
    const std::vector<key_event> typed_x = {{0x2D78, 0}};
    EXPECT_EQ(std::vector<key_event>(q.begin(), q.end()), pasted("abc", 1) + typed_x);
    EXPECT_EQ(d.wait_ms(), -1);

    key_decoder big;
    key_queue bq;
    std::string flood = "\x1b[200~" + std::string(longest_open_paste, 'a') + "x";
    big.feed(flood.data(), flood.size(), bq);
    ASSERT_FALSE(bq.empty());
    EXPECT_EQ(bq.back(), (key_event{0x2D78, 0}));  // typed, past the bound
    EXPECT_EQ(bq.size(), longest_paste + 1);
}

// How long each unfinished state waits for the rest: a lone Esc briefly, a
// begun sequence or letter as long as a slow link needs.
TEST(KeyDecoder, EachUnfinishedKeyWaitsItsOwnTime) {
    const struct {
        const char* what;
        std::string bytes;
        int wait;
    } cases[] = {
        {"nothing", "", -1},
        {"lone esc", "\x1b", lone_esc_wait_ms},
        {"esc esc (rxvt's Alt with a named key)", "\x1b\x1b", lone_esc_wait_ms},
        {"esc [", "\x1b[", split_key_wait_ms},
        {"esc O", "\x1bO", split_key_wait_ms},
        {"half a csi", "\x1b[1;5", split_key_wait_ms},
        {"half a letter", "\xd0", split_key_wait_ms},
    };
    EXPECT_GE(split_key_wait_ms, 200);
    for (const auto& c : cases) {
        key_decoder d;
        key_queue q;
        d.feed(c.bytes.data(), c.bytes.size(), q);
        EXPECT_TRUE(q.empty()) << c.what;
        EXPECT_EQ(d.wait_ms(), c.wait) << c.what;
    }
}

TEST(KeyDecoder, EscapeWaitsForTheTimeout) {
    key_decoder d;
    key_queue q;
    d.feed("\x1b", 1, q);
    EXPECT_TRUE(q.empty());  // could still become a sequence
    EXPECT_TRUE(d.pending());
    d.flush_pending(q);
    // The decoder only appends to the queue, so this Esc is still there in front of F1 in the last
    // check.
    EXPECT_EQ(q, (key_queue{{bios_key::esc, 0}}));
    EXPECT_FALSE(d.pending());
    // after the timeout a new sequence decodes afresh
    d.feed("\x1bOP", 3, q);
    EXPECT_EQ(q, (key_queue{{bios_key::esc, 0}, {bios_key::f1, 0}}));
}

TEST(KeyDecoder, EscapeNextToOtherKeys) {
    const sequence_case cases[] = {
        {"esc then arrow", "\x1b\x1bx\x1b[A", {bios_key::esc, 0x2D00, bios_key::up}},
        {"rxvt's alt with a named key", "\x1b\x1b[A\x1b\x1bOP", {0x9800, 0x6800}},
        {"esc esc", "\x1b\x1b", {bios_key::esc, bios_key::esc}},
        {"esc then a control key", "\x1b\t", {bios_key::esc, 0x0F09}},
        {"esc [ alone is alt-[", "\x1b[", {0x1A00}},
        {"unfinished sequence dropped", "\x1b[1;5", {}},
        {"broken sequence keeps the control byte", "\x1b[1\r", {bios_key::enter}},
        {"half a utf-8 letter is an 8-bit Alt key", "\xd0", {0x1900}},
        {"broken utf-8 keeps the next byte", "\xd0q", {0x1900, 0x1071}},
    };
    for (const auto& c : cases) EXPECT_EQ(decode({c.bytes}), c.want) << c.what;
}

// A hundred digits are far more than a real sequence holds. Neither they nor the closing "~" may
// be typed, and the "a" after them must decode normally.
TEST(KeyDecoder, RunawaySequenceIsDropped) {
    std::string junk = "\x1b[" + std::string(100, '1') + "~a";
    EXPECT_EQ(decode({junk}), codes{0x1E61});
}

}  // namespace
}  // namespace bp

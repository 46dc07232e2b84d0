// What a child reads for the keys typed while it runs: the outer terminal's
// bytes decoded once and encoded again by the child's terminal in the modes
// the child set, and held against the child's terminal description.
#include "host/child/child_keys.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <memory>
#include <string>
#include <vector>

#include "host/terminal/key_decoder.h"
#include "host/terminal/terminal_keys.h"

#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>

namespace bp {
namespace {

// A child's terminal after the child wrote `modes`, and what it sends the
// child for the keys given to it.
class child_terminal {
public:
    explicit child_terminal(const std::string& modes) : vt_(vterm_new(25, 80), &vterm_free), keys_(vt_.get(), out_) {
        vterm_set_utf8(vt_.get(), 1);
        VTermState* state = vterm_obtain_state(vt_.get());
        static VTermStateCallbacks callbacks{};
        callbacks.settermprop = [](VTermProp prop, VTermValue* val, void* keys) {
            if (prop == VTERM_PROP_MOUSE) static_cast<child_keys*>(keys)->set_mouse_mode(val->number);
            return 1;
        };
        vterm_state_set_callbacks(state, &callbacks, &keys_);
        vterm_state_reset(state, 1);
        vterm_output_set_callback(
            vt_.get(), [](const char* s, std::size_t n, void* out) { static_cast<std::string*>(out)->append(s, n); },
            &out_);
        vterm_input_write(vt_.get(), modes.data(), modes.size());
        out_.clear();
    }
    // The outer terminal's bytes, as one read, then a quiet moment.
    std::string typed(const std::string& bytes) {
        out_.clear();
        key_decoder d;
        d.feed(bytes.data(), bytes.size(), keys_);
        d.flush_pending(keys_);
        return out_;
    }
    // Each part as a read of its own: what the child has after each, and
    // after the quiet that ends the last.
    std::vector<std::string> typed_apart(const std::vector<std::string>& parts) {
        key_decoder d;
        std::vector<std::string> seen;
        for (const std::string& p : parts) {
            out_.clear();
            d.feed(p.data(), p.size(), keys_);
            seen.push_back(out_);
        }
        out_.clear();
        d.flush_pending(keys_);
        seen.push_back(out_);
        return seen;
    }
    std::string key(named_key k, int mods) {
        out_.clear();
        keys_.key(k, mods);
        return out_;
    }

private:
    std::unique_ptr<VTerm, decltype(&vterm_free)> vt_;
    std::string out_;
    child_keys keys_;
};

const std::string app_cursor = "\x1b[?1h\x1b=";  // what smkx sends

// The table of key x mode: what the outer terminal sends (in its own
// plain modes, as the shell leaves them) and the bytes the child reads.
TEST(ChildKeys, EachKeyReachesTheChildInTheFormItsModeAsksFor) {
    struct {
        const char* key;
        std::string outer, normal, application;
    } cases[] = {
        {"Up", "\x1b[A", "\x1b[A", "\x1bOA"},
        {"Down", "\x1b[B", "\x1b[B", "\x1bOB"},
        {"Left (SS3 from the outer terminal)", "\x1bOD", "\x1b[D", "\x1bOD"},
        {"Home", "\x1b[H", "\x1b[H", "\x1bOH"},
        {"Home as ESC [ 1 ~", "\x1b[1~", "\x1b[H", "\x1bOH"},
        {"End", "\x1b[F", "\x1b[F", "\x1bOF"},
        {"End as ESC [ 4 ~", "\x1b[4~", "\x1b[F", "\x1bOF"},
        {"PgUp", "\x1b[5~", "\x1b[5~", "\x1b[5~"},
        {"PgDn", "\x1b[6~", "\x1b[6~", "\x1b[6~"},
        {"Insert", "\x1b[2~", "\x1b[2~", "\x1b[2~"},
        {"Delete", "\x1b[3~", "\x1b[3~", "\x1b[3~"},
        {"F1", "\x1bOP", "\x1bOP", "\x1bOP"},
        {"F1 of the Linux console", "\x1b[[A", "\x1bOP", "\x1bOP"},
        {"F5", "\x1b[15~", "\x1b[15~", "\x1b[15~"},
        {"F12", "\x1b[24~", "\x1b[24~", "\x1b[24~"},
        {"Shift-F3", "\x1b[1;2R", "\x1b[1;2R", "\x1b[1;2R"},
        {"Ctrl-Right", "\x1b[1;5C", "\x1b[1;5C", "\x1b[1;5C"},
        {"Shift-Up", "\x1b[1;2A", "\x1b[1;2A", "\x1b[1;2A"},
        {"Alt-Left", "\x1b[1;3D", "\x1b[1;3D", "\x1b[1;3D"},
        {"Ctrl-Shift-End", "\x1b[1;6F", "\x1b[1;6F", "\x1b[1;6F"},
        {"Ctrl-Delete", "\x1b[3;5~", "\x1b[3;5~", "\x1b[3;5~"},
        {"rxvt Ctrl-Up", "\x1bOa", "\x1b[1;5A", "\x1b[1;5A"},
        {"Alt-x", "\x1bx", "\x1bx", "\x1bx"},
        {"Enter", "\r", "\r", "\r"},
        {"keypad Enter (SS3 M, sent in the shell's keypad mode)", "\x1bOM", "\r", "\x1bOM"},
        {"Backspace", "\x7f", "\x7f", "\x7f"},
        {"Ctrl-H", "\x08", "\x08", "\x08"},
        {"Tab", "\t", "\t", "\t"},
        {"Shift-Tab", "\x1b[Z", "\x1b[Z", "\x1b[Z"},
        {"Esc alone", "\x1b", "\x1b", "\x1b"},
        {"Ctrl-C stays the byte the line discipline signals", "\x03", "\x03", "\x03"},
        {"Ctrl-A as kitty reports it", "\x1b[97;5u", "\x01", "\x01"},
        // the outer terminal's own forms of keys the child's description has no form for
        {"Ctrl-Enter in the kitty form", "\x1b[13;5u", "\r", "\r"},
        {"Ctrl-Enter in the modifyOtherKeys form", "\x1b[27;5;13~", "\r", "\r"},
        {"Alt-Enter", "\x1b\r", "\x1b\r", "\x1b\r"},
        {"Ctrl-Backspace, Ctrl-Tab, Ctrl-Esc in the kitty form", "\x1b[127;5u\x1b[9;5u\x1b[27;5u",
         "\x08\t\x1b", "\x08\t\x1b"},
        {"letters and Cyrillic", "aЖ", "aЖ", "aЖ"},
        {"focus report: no key, passed on", "\x1b[I", "\x1b[I", "\x1b[I"},
        {"unknown tilde key passed on", "\x1b[99~", "\x1b[99~", "\x1b[99~"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(child_terminal("").typed(c.outer), c.normal) << c.key << ", normal mode";
        EXPECT_EQ(child_terminal(app_cursor).typed(c.outer), c.application) << c.key << ", application mode";
    }
}

// The keypad follows the child's own keypad mode alone (ESC = application,
// ESC > numeric), whatever its cursor-key mode: digits and operators in
// numeric mode, SS3 sequences in application mode. The outer terminal sends
// them in the shell's keypad mode (SS3) or as kitty's keypad keys.
TEST(ChildKeys, KeypadKeysFollowTheChildsKeypadMode) {
    struct {
        const char* key;
        std::string outer, numeric, application;
    } cases[] = {
        {"0", "\x1bOp", "0", "\x1bOp"},
        {"5", "\x1bOu", "5", "\x1bOu"},
        {"9", "\x1bOy", "9", "\x1bOy"},
        {"*", "\x1bOj", "*", "\x1bOj"},
        {"+", "\x1bOk", "+", "\x1bOk"},
        {",", "\x1bOl", ",", "\x1bOl"},
        {"-", "\x1bOm", "-", "\x1bOm"},
        {".", "\x1bOn", ".", "\x1bOn"},
        {"/", "\x1bOo", "/", "\x1bOo"},
        {"=", "\x1bOX", "=", "\x1bOX"},
        {"Enter", "\x1bOM", "\r", "\x1bOM"},
        {"kitty's 7", "\x1b[57406u", "7", "\x1bOw"},
        {"kitty's -", "\x1b[57412u", "-", "\x1bOm"},
        {"kitty's Enter", "\x1b[57414u", "\r", "\x1bOM"},
    };
    const struct {
        const char* what;
        std::string modes;
        bool application;
    } modes[] = {
        {"no mode set", "", false},
        {"ESC =", "\x1b=", true},
        {"ESC = with application cursor keys", "\x1b[?1h\x1b=", true},
        {"ESC = then ESC >", "\x1b=\x1b>", false},
        {"ESC > with application cursor keys", "\x1b[?1h\x1b>", false},
    };
    for (const auto& m : modes)
        for (const auto& c : cases)
            EXPECT_EQ(child_terminal(m.modes).typed(c.outer), m.application ? c.application : c.numeric)
                << "keypad " << c.key << ", " << m.what;
}

// Keys the outer terminal's description names reach the child in the forms
// of the child's: a Sun's Insert and F1, a vt100's F5, st's Ctrl-Delete.
TEST(ChildKeys, KeysOfTheOuterDescriptionReachTheChildInItsOwnForms) {
    const struct {
        const char* term;
        std::string outer, child;
    } cases[] = {
        {"sun", "\x1b[247z\x1b[224z", "\x1b[2~\x1bOP"},
        {"vt100", "\x1bOt\x08", "\x1b[15~\x7f"},
        {"st-256color", "\x1b[3;5~\x1b[3~", "\x1b[3;5~\x1b[3~"},
    };
    for (const auto& c : cases) {
        int err = 0;
        ASSERT_EQ(setupterm(c.term, -1, &err), OK) << c.term;
        install_key_strings(terminal_key_strings(0x7F));
        del_curterm(cur_term);
        EXPECT_EQ(child_terminal("").typed(c.outer), c.child) << c.term;
    }
    install_key_strings({});
}

// A lone Esc reaches the child at once (it has its own wait); whatever
// follows it in time goes on as the terminal sent it, so a sequence split
// after its Esc is still whole for the child.
TEST(ChildKeys, ALoneEscGoesOnAtOnceAndWhatFollowsAsItCame) {
    using parts = std::vector<std::string>;
    const struct {
        const char* what;
        parts outer, child;
    } cases[] = {
        {"Esc alone, then the quiet", {"\x1b"}, {"\x1b", ""}},
        {"Esc, then the rest of an arrow", {"\x1b", "[A"}, {"\x1b", "[A", ""}},
        {"Esc, then a letter (Alt-x)", {"\x1b", "x"}, {"\x1b", "x", ""}},
        {"Esc, then Esc", {"\x1b", "\x1b"}, {"\x1b", "\x1b", ""}},
        {"an arrow in one read is encoded as the child's mode says", {"\x1b[A"}, {"\x1bOA", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(child_terminal(app_cursor).typed_apart(c.outer), c.child) << c.what;
}

TEST(ChildKeys, EnterFollowsTheNewlineMode) {
    EXPECT_EQ(child_terminal("\x1b[20h").typed("\r"), "\r\n");
    EXPECT_EQ(child_terminal("\x1b[20h").typed("\x1bOM"), "\r\n") << "keypad Enter";
}

TEST(ChildKeys, APasteIsMarkedOnlyForAChildThatAskedForIt) {
    const std::string paste = "\x1b[200~ls -l\r\nx\x1b[201~";
    EXPECT_EQ(child_terminal("").typed(paste), "ls -l\r\nx");
    EXPECT_EQ(child_terminal("\x1b[?2004h").typed(paste), paste);
    EXPECT_EQ(child_terminal("\x1b[?2004h").typed("\x1b[200~\x1b[A\x1b[201~"), "\x1b[200~\x1b[A\x1b[201~");
}

TEST(ChildKeys, MouseReportsReachTheChildInTheEncodingItAskedFor) {
    const std::string click = "\x1b[<0;5;3M\x1b[<0;5;3m";  // left button on column 5, row 3
    struct {
        const char* what;
        std::string modes, outer, child;
    } cases[] = {
        {"no mouse mode: nothing", "", click, ""},
        {"SGR", "\x1b[?1000h\x1b[?1006h", click, click},
        {"X10 form", "\x1b[?1000h", click, "\x1b[M %#\x1b[M#%#"},
        {"outer X10 to child SGR", "\x1b[?1000h\x1b[?1006h", "\x1b[M %#\x1b[M#%#", click},
        {"right button with Ctrl", "\x1b[?1000h\x1b[?1006h", "\x1b[<18;1;1M", "\x1b[<18;1;1M"},
        {"wheel", "\x1b[?1000h\x1b[?1006h", "\x1b[<65;2;2M", "\x1b[<65;2;2M"},
        {"a move with no drag mode: nothing", "\x1b[?1000h\x1b[?1006h", "\x1b[<32;9;9M", ""},
        {"a drag in drag mode", "\x1b[?1002h\x1b[?1006h", "\x1b[<0;1;1M\x1b[<32;2;1M",
         "\x1b[<0;1;1M\x1b[<32;2;1M"},
        {"beyond the 80 x 25 screen: nothing", "\x1b[?1000h\x1b[?1006h", "\x1b[<0;81;3M\x1b[<0;5;26M", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(child_terminal(c.modes).typed(c.outer), c.child) << c.what;
}

// Every key the child's terminal description names is the one the encoder
// sends once the child has switched on its keypad mode (smkx), as programs
// that read the description do.
TEST(ChildKeys, TheChildsTerminalDescriptionNamesTheKeysTheEncoderSends) {
    int err = 0;
    ASSERT_EQ(setupterm(child_term_name, -1, &err), OK) << "no terminal description " << child_term_name;
    child_terminal term(tigetstr("smkx"));
    auto cap = [](const std::string& name) {
        char* s = tigetstr(name.c_str());
        return s && s != reinterpret_cast<char*>(-1) ? std::string(s) : std::string("(none)");
    };
    struct {
        const char* plain;  // the standard capability of the unmodified key
        const char* modified;  // the extended one, Shift without suffix, 3..7 the other modifiers
        named_key key;
    } keys[] = {
        {"kcuu1", "kUP", k_up},   {"kcud1", "kDN", k_down}, {"kcub1", "kLFT", k_left},
        {"kcuf1", "kRIT", k_right}, {"khome", "kHOM", k_home}, {"kend", "kEND", k_end},
        {"kpp", "kPRV", k_pgup},  {"knp", "kNXT", k_pgdn},  {"kich1", "kIC", k_ins},
        {"kdch1", "kDC", k_del},
    };
    for (const auto& k : keys) {
        EXPECT_EQ(term.key(k.key, 0), cap(k.plain)) << k.plain;
        EXPECT_EQ(term.key(k.key, mod_shift), cap(k.modified)) << k.modified;
        for (int n = 3; n <= 7; ++n) {
            std::string name = k.modified + std::to_string(n);
            EXPECT_EQ(term.key(k.key, n - 1), cap(name)) << name;
        }
    }
    // kf1..kf12 plain, then Shift, Ctrl, Ctrl-Shift, Alt: twelve each.
    const int mods[] = {0, mod_shift, mod_ctrl, mod_ctrl | mod_shift, mod_alt};
    for (int m = 0; m < 5; ++m)
        for (int f = 0; f < 12; ++f) {
            std::string name = "kf" + std::to_string(m * 12 + f + 1);
            EXPECT_EQ(term.key(static_cast<named_key>(k_f1 + f), mods[m]), cap(name)) << name;
        }
    EXPECT_EQ(term.typed("\x1b[Z"), cap("kcbt"));
    EXPECT_EQ(term.typed("\x7f"), cap("kbs"));
    EXPECT_EQ(term.typed("\x1bOM"), cap("kent"));
    del_curterm(cur_term);
}

}  // namespace
}  // namespace bp

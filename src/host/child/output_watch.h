// What the emulator leaves out of a child's output, found here across
// writes so that the child console can do it at the right byte:
// - the switch between 80 and 132 columns (DEC private mode 3): the PC's
//   screen stays 80 wide, but the switch clears the screen and homes the
//   cursor, as on the terminals full-screen programs were written for,
//   where the program has allowed it (mode 40), as xterm asks;
// - concealed text (SGR 8 and 28), which the emulator does not keep;
// - the character sets a saved cursor (ESC 7) brings back with it (ESC 8);
// - the cursor report in origin mode, which counts from the top margin;
// - every private mode after the first of one sequence (ESC [ ? 1006 ; 1000
//   h), which the emulator leaves out: the sequence is given again, one
//   sequence a mode, for the emulator and this watch alike;
// - the questions the emulator does not answer, or not for every mode it
//   keeps (DA3, XTVERSION, the OSC 10 and 11 colour queries, DECRQM, the
//   VT100's request for its line parameters, DECREQTPARM);
// - each change of character set, so that the line-drawing set's blank
//   (`_`), which the emulator leaves as it is, is known at its glyph.
// - a CSI parameter past the emulator's 16: libvterm 0.1.4 writes each one
//   past the end of its array, so such a separator must never reach it.
// It fills in for libvterm 0.1.4, the version Debian ships now (scripts/deps
// installs libvterm-dev). When Debian ships a newer one, drop each item the
// emulator then does itself, with its event and the child console's part:
// 0.3.3 takes several private modes in one DECSM or DECRM (private_modes
// and the sequences given again go); for the rest, an item whose case in
// child_screen_test and the vttest screens still passes without it.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace bp {

struct output_event {
    enum kind_type {
        none, column_switch, conceal_on, conceal_off, cursor_restored, cursor_report, private_modes,
        charset, mode_request, tertiary_attributes, version_request, colour_query, parameters_request,
        surplus_parameter,
    };
    kind_type kind = none;
    std::size_t length = std::string_view::npos;  // the bytes up to and including it
};

class output_watch {
public:
    // The next event that ends in bytes, with the length of the part of
    // bytes up to its end; kind none and length npos when none ends in them.
    output_event next(std::string_view bytes);

    // The bytes that designate the character sets saved with the cursor and
    // shift the one that was in use, for the emulator to take again.
    std::string saved_charsets() const;
    // After private_modes: its modes, one sequence each, in their order.
    const std::string& modes_one_by_one() const { return modes_; }
    bool origin_mode() const { return origin_; }
    // The character set in use up to the bytes the last next() looked at
    // is the line-drawing one (a change ends an event, so it holds for all
    // of them).
    bool line_drawing() const { return drawn_.g[drawn_.shifted ? 1 : 0] == '0'; }
    bool columns_allowed() const { return allow_columns_; }
    // After mode_request: the mode asked about, and whether a DEC private one.
    int requested_mode() const { return requested_mode_; }
    bool requested_private() const { return requested_private_; }
    // After colour_query: 10 the foreground, 11 the background; and the
    // query's end (BEL, or ESC \), which the answer ends with too.
    int queried_colour() const { return queried_colour_; }
    const char* query_end() const { return query_end_bel_ ? "\a" : "\x1b\\"; }
    int top_margin() const { return top_; }  // 0-based
    // After parameters_request: its argument, 0 (the terminal may report
    // unasked too) or 1 (only when asked); the answer says which it took.
    int parameters_asked() const { return parameters_asked_; }

private:
    struct charsets {
        char g[2] = {'B', 'B'};
        bool shifted = false;  // G1 in use (SO)
    };
    output_event::kind_type end_csi(char final);
    output_event::kind_type end_osc(bool bel);
    output_event::kind_type sgr() const;
    void reset();
    bool surplus_separator(unsigned char c);

    enum { ground, escape, escape_intermediate, designate, csi, osc, osc_escape } state_ = ground;
    std::string body_;  // parameters and intermediates of the sequence so far
    // The emulator's CSI as its parser takes it, for the count of its
    // parameters alone: more of it than this watch's own states hold.
    enum { guard_ground, guard_escape, guard_csi } guard_ = guard_ground;
    int separators_ = 0;  // ';' and ':' of the CSI so far
    int designating_ = 0;
    std::string modes_;
    charsets now_, saved_, drawn_;
    bool origin_ = false;
    bool allow_columns_ = false;
    int requested_mode_ = 0;
    bool requested_private_ = false;
    int queried_colour_ = 0;
    bool query_end_bel_ = true;
    int top_ = 0;
    int parameters_asked_ = 0;
};

// What the column switch does to the screen, for the emulator: margins
// reset, screen cleared, cursor home.
inline constexpr std::string_view column_switch_effect = "\x1b[r\x1b[2J\x1b[H";

}  // namespace bp

// What the emulator leaves out of a child's output, found here across
// writes so that the child console can do it at the right byte:
// - the switch between 80 and 132 columns (DEC private mode 3): the PC's
//   screen stays 80 wide, but the switch clears the screen and homes the
//   cursor, as on the terminals full-screen programs were written for;
// - concealed text (SGR 8 and 28), which the emulator does not keep;
// - the character sets a saved cursor (ESC 7) brings back with it (ESC 8);
// - the cursor report in origin mode, which counts from the top margin;
// - a CSI parameter past the emulator's 16: libvterm 0.1.4 writes each one
//   past the end of its array, so such a separator must never reach it.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace bp {

struct output_event {
    enum kind_type { none, column_switch, conceal_on, conceal_off, cursor_restored, cursor_report, surplus_parameter };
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
    bool origin_mode() const { return origin_; }
    int top_margin() const { return top_; }  // 0-based

private:
    struct charsets {
        char g[2] = {'B', 'B'};
        bool shifted = false;  // G1 in use (SO)
    };
    output_event::kind_type end_csi(char final);
    output_event::kind_type sgr() const;
    void reset();

    enum { ground, escape, escape_intermediate, designate, csi } state_ = ground;
    std::string body_;  // parameters and intermediates of the sequence so far
    int separators_ = 0;  // ';' and ':' of the CSI so far
    int designating_ = 0;
    charsets now_, saved_;
    bool origin_ = false;
    int top_ = 0;
};

// What the column switch does to the screen, for the emulator: margins
// reset, screen cleared, cursor home.
inline constexpr std::string_view column_switch_effect = "\x1b[r\x1b[2J\x1b[H";

}  // namespace bp

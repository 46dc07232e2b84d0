// The switch between 80 and 132 columns (DEC private mode 3) in a child's
// output. The PC's screen stays 80 wide, but the switch does what it does
// on the terminals full-screen programs were written for: it clears the
// screen and homes the cursor. The emulator ignores the mode, so its
// occurrences are found here, across writes.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace bp {

class column_mode_watch {
public:
    // The length of the part of bytes that ends with the next switch, or
    // npos when no switch ends in them.
    std::size_t next_switch(std::string_view bytes);

private:
    bool is_switch(char final) const;

    enum { ground, escape, csi } state_ = ground;
    std::string body_;  // parameters and intermediates of the sequence so far
};

// What the switch does to the screen, for the emulator: margins reset,
// screen cleared, cursor home.
inline constexpr std::string_view column_switch_effect = "\x1b[r\x1b[2J\x1b[H";

}  // namespace bp

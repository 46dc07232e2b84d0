#include "host/child/child_keys.h"

#include "host/text/cp866_text.h"
#include "pc/video.h"

namespace bp {

namespace {

// The decoder's modifier bits are the emulator's.
static_assert(int{mod_shift} == int{VTERM_MOD_SHIFT} && int{mod_alt} == int{VTERM_MOD_ALT} &&
              int{mod_ctrl} == int{VTERM_MOD_CTRL});

VTermModifier modifiers(int mods) { return static_cast<VTermModifier>(mods & VTERM_ALL_MODS_MASK); }

VTermKey vterm_key(named_key k) {
    static const VTermKey keys[] = {
        VTERM_KEY_UP,   VTERM_KEY_DOWN,   VTERM_KEY_LEFT,     VTERM_KEY_RIGHT, VTERM_KEY_HOME,
        VTERM_KEY_END,  VTERM_KEY_PAGEUP, VTERM_KEY_PAGEDOWN, VTERM_KEY_INS,   VTERM_KEY_DEL,
    };
    if (k >= k_f1) return static_cast<VTermKey>(VTERM_KEY_FUNCTION(1 + (k - k_f1)));
    return keys[k];
}

// Characters that the emulator encodes as keys of their own.
VTermKey control_key(char32_t c) {
    switch (c) {
    case '\r': return VTERM_KEY_ENTER;
    case '\t': return VTERM_KEY_TAB;
    case 0x1B: return VTERM_KEY_ESCAPE;
    case 0x08: case 0x7F: return VTERM_KEY_BACKSPACE;
    default: return VTERM_KEY_NONE;
    }
}

}  // namespace

// A plain byte is the child's as typed (Ctrl-C stays the byte its line
// discipline turns into a signal); only Enter follows the newline mode.
void child_keys::byte(unsigned char b) {
    if (b == '\r') vterm_keyboard_key(vt_, VTERM_KEY_ENTER, VTERM_MOD_NONE);
    else out_ += static_cast<char>(b);
}

// Enter, Tab, Backspace and Esc with Ctrl or Shift have no form of their
// own in the child's description: the child gets what a terminal sends
// unless asked for more (Ctrl-Enter a CR, Ctrl-Backspace ^H, Shift-Tab
// its CSI Z), never a form of the outer terminal's protocol.
void child_keys::character(char32_t c, int mods) {
    VTermKey k = control_key(c);
    if (k == VTERM_KEY_NONE) {
        vterm_keyboard_unichar(vt_, c, modifiers(mods));
    } else if (k == VTERM_KEY_BACKSPACE && (mods & mod_ctrl)) {
        out_ += (mods & mod_alt) ? "\x1b\x08" : "\x08";
    } else {
        int kept = mods & (k == VTERM_KEY_TAB ? mod_shift | mod_alt : mod_alt);
        vterm_keyboard_key(vt_, k, modifiers(kept));
    }
}

void child_keys::key(named_key k, int mods) { vterm_keyboard_key(vt_, vterm_key(k), modifiers(mods)); }

void child_keys::keypad(char c) {
    static const char order[] = "0123456789*+,-./";  // VTERM_KEY_KP_0 on
    VTermKey k = VTERM_KEY_KP_ENTER;
    if (c == '=') k = VTERM_KEY_KP_EQUAL;
    for (int i = 0; order[i]; ++i)
        if (order[i] == c) k = static_cast<VTermKey>(VTERM_KEY_KP_0 + i);
    std::size_t before = out_.size();
    vterm_keyboard_key(vt_, k, VTERM_MOD_NONE);
    // Outside the keypad mode the emulator sends keypad Enter as LF, which a
    // program in raw mode reads as Ctrl-J; terminals send Enter's CR there.
    if (k == VTERM_KEY_KP_ENTER && out_.compare(before, std::string::npos, "\n") == 0) {
        out_.resize(before);
        vterm_keyboard_key(vt_, VTERM_KEY_ENTER, VTERM_MOD_NONE);
    }
}

void child_keys::pasted(char32_t c) { append_utf8(out_, c); }

// Reports from cells beyond the 80 x 25 of the screen have no cell of the
// child's to name. A release without its button (the original report form)
// lets go of whichever is held.
void child_keys::mouse(const mouse_report& m) {
    if (mouse_mode_ == VTERM_PROP_MOUSE_NONE) return;
    if (m.row < 0 || m.row >= screen_rows || m.col < 0 || m.col >= screen_cols) return;
    VTermModifier mods = modifiers(m.mods);
    vterm_mouse_move(vt_, m.row, m.col, mods);
    if (m.motion) return;
    if (m.button > 0) vterm_mouse_button(vt_, m.button, m.press, mods);
    else if (!m.press)
        for (int b = 1; b <= 3; ++b) vterm_mouse_button(vt_, b, false, mods);
}

}  // namespace bp

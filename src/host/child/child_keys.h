// The keys typed while a child runs, encoded again by the child's terminal
// emulator in the modes the child set (application cursor keys and keypad,
// its own bracketed paste, its mouse modes), so that the child reads what
// its terminal description promises whatever the outer terminal sent.
#pragma once
#include <vterm.h>

#include <string>

#include "host/terminal/key_decoder.h"

namespace bp {

// The terminal description a child is given: its keys are the ones the
// emulator's encoder sends.
constexpr char child_term_name[] = "xterm-256color";

class child_keys final : public key_sink {
public:
    // out is where the emulator's output callback puts the encoded keys too,
    // so that bytes passed through keep their place among them.
    child_keys(VTerm* vt, std::string& out) : vt_(vt), out_(out) {}

    void byte(unsigned char b) override;
    void character(char32_t c, int mods) override;
    void key(named_key k, int mods) override;
    void keypad(char c) override;
    void paste_begin() override { vterm_keyboard_start_paste(vt_); }
    void pasted(char32_t c) override;
    void paste_end() override { vterm_keyboard_end_paste(vt_); }
    void mouse(const mouse_report& m) override;
    void other(std::string_view bytes) override { out_.append(bytes); }
    bool wants_mouse() const override { return mouse_mode_ != VTERM_PROP_MOUSE_NONE; }
    // The child has its own wait for a lone Esc: ours on top would only delay it.
    bool eager_escape() const override { return eager_; }
    // Off, a lone Esc waits as the shell's own does: the benchmark's "before".
    static void set_eager_escape(bool eager) { eager_ = eager; }

    // The mouse reports the child asked for (the emulator's mouse property):
    // the encoder would report clicks to a child that asked for none.
    void set_mouse_mode(int mode) { mouse_mode_ = mode; }

private:
    VTerm* vt_;
    std::string& out_;
    int mouse_mode_ = VTERM_PROP_MOUSE_NONE;
    static inline bool eager_ = true;
};

}  // namespace bp

// Terminal input to BIOS key codes. Terminals speak in bytes and escape
// sequences (xterm, tmux/screen, the Linux console, rxvt, kitty); the shell
// reads 16-bit BIOS codes. The decoder is pure: bytes in, codes out, and a
// lone Esc waits for the caller to say no more bytes came.
//
// A bracketed paste (ESC [ 200 ~ text ESC [ 201 ~) becomes the keys of its
// characters, numbered as one paste. Its text ends at its first line break,
// which presses no Enter: nothing runs without the user's own Enter.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/pc/front_end.h"

namespace bp {

// Keys without a character, as terminals send them.
enum named_key {
    k_up, k_down, k_left, k_right, k_home, k_end, k_pgup, k_pgdn, k_ins, k_del,
    k_f1, k_f2, k_f3, k_f4, k_f5, k_f6, k_f7, k_f8, k_f9, k_f10, k_f11, k_f12,
};

// A mouse report of the terminal, in its SGR or its original form.
struct mouse_report {
    int button = 0;        // 1 left, 2 middle, 3 right, 4..7 the wheel; 0 none (a move)
    bool press = false;    // false: a release, or a move
    bool motion = false;
    int mods = 0;          // mod_shift | mod_alt | mod_ctrl
    int col = 0, row = 0;  // the cell, 0-based
};

// The keys of the terminal's bytes as the terminal names them, for a reader
// that encodes them again (a child's terminal) rather than taking BIOS codes.
class key_sink {
public:
    virtual ~key_sink() = default;
    virtual void byte(unsigned char b) = 0;            // a plain byte below 0x80
    virtual void character(char32_t c, int mods) = 0;  // with modifiers, or beyond ASCII
    virtual void key(named_key k, int mods) = 0;
    virtual void keypad(char c) = 0;                   // application keypad: "*+,-./0-9=", '\r' Enter
    virtual void paste_begin() = 0;
    virtual void pasted(char32_t c) = 0;               // one character of a paste, line breaks too
    virtual void paste_end() = 0;
    virtual void mouse(const mouse_report& m) = 0;
    virtual void other(std::string_view bytes) = 0;    // a whole sequence that is no key
    // Whether the terminal's original mouse report (ESC [ M and three bytes)
    // can come: only while mouse reports are on; otherwise ESC [ M is a key
    // of its own (a Ctrl-Delete, a console's F1) and eats nothing after it.
    virtual bool wants_mouse() const { return false; }
    // Whether a lone Esc goes on at once, without the wait for the rest of a
    // sequence: a program that reads keys has a wait of its own. Whatever
    // follows in time then goes on as it came.
    virtual bool eager_escape() const { return false; }
};

// A key string of the terminal's own description (terminfo), and the key it
// names: decoded before the built-in forms, which it may contradict (the
// vt100's F5 is the keypad's 4 elsewhere).
struct key_string {
    enum kind_t { named, backspace, keypad_enter, shift_tab };
    std::string bytes;
    kind_t kind = named;
    named_key key = k_up;
    int mods = 0;
};
using key_strings = std::vector<key_string>;

// The terminal's key strings for every decoder made from now on (the view
// installs them once it knows the terminal; a child's keys come from it too).
void install_key_strings(key_strings strings);

class key_decoder {
public:
    key_decoder();
    // The key strings this decoder reads; the installed ones by default.
    void use_strings(const key_strings* strings) { strings_ = strings; }
    // Decodes the bytes, appending every complete key to q. An incomplete
    // sequence (a lone Esc, half a CSI, part of a UTF-8 letter) is kept
    // for the next feed.
    void feed(const char* bytes, std::size_t n, key_queue& q);
    // The same, handing every key to the sink as the terminal named it.
    void feed(const char* bytes, std::size_t n, key_sink& s);
    // No more bytes followed in time (wait_ms): a lone Esc is the Esc key,
    // Esc and one byte an Alt key; anything longer that is unfinished is
    // dropped; a paste whose end mark never came ends where it is.
    void flush_pending(key_queue& q);
    void flush_pending(key_sink& s);
    // True while bytes wait for their sequence to end and a short quiet
    // should settle them. Inside a paste it is false: the text waits for
    // its end mark as long as the terminal keeps sending.
    bool pending() const { return !buf_.empty() && !in_paste_; }
    // How long a quiet terminal is waited for before flush_pending, in ms:
    // the lone-Esc wait, the longer one inside a split sequence or letter,
    // the open paste's; -1 when nothing waits.
    int wait_ms() const;
    // True when what waits is a lone Esc (or two), which the short wait settles.
    bool lone_escape() const;
    // Bytes kept for a sequence not yet ended: never more than the longest
    // sequence, whatever the terminal sends.
    std::size_t held() const { return buf_.size(); }
    // Characters that no BIOS key can carry (outside code page 866), which
    // deserve a beep: each one typed, but a paste only once.
    unsigned refusals() const { return refusals_; }
    // Whether the shell has asked the terminal for mouse reports: then the
    // original form (ESC [ M and three bytes) is a report, not a key.
    void mouse_reports(bool on) { mouse_reports_ = on; }

private:
    friend class bios_sink;

    void decode_all(bool final);
    // Decodes one key at the front of buf_ into out_; returns the bytes it
    // used, 0 when the front is an unfinished sequence.
    std::size_t decode_one(bool final);
    std::size_t decode_escape(bool final);
    std::size_t decode_csi(bool final);
    std::size_t decode_x10_mouse(bool final);
    std::size_t decode_ss3(bool final);
    std::size_t decode_utf8(bool final);
    std::size_t not_utf8(std::size_t used);
    bool decode_kitty_keypad(int code, int mods);
    std::size_t decode_pasted();
    std::size_t paste_step();
    std::size_t decode_string(bool final);
    std::size_t decode_told_escape(bool final);
    std::size_t unknown(std::size_t used);
    void end_paste();
    // What goes to the sink, with the Alt of an Esc before it (rxvt).
    void emit_key(named_key k, int mods);
    void emit_char(char32_t c, int mods);

    key_sink* out_ = nullptr;  // while a feed runs
    const key_strings* strings_ = nullptr;
    std::string buf_;
    bool alt_next_ = false;   // an Esc stood before this sequence: Alt
    bool esc_told_ = false;   // the Esc at buf_'s front went on already (eager_escape)
    std::size_t paste_bytes_ = 0;  // of the open paste
    bool skipping_ = false;  // inside a runaway sequence: drop up to its final byte
    bool in_paste_ = false;
    // What the BIOS keys keep of the paste.
    bool paste_cut_ = false;      // a line break or the length limit ended the text
    bool paste_refused_ = false;  // this paste has had its one refusal
    unsigned paste_ = 0;          // number of the current (or last) paste
    std::size_t paste_keys_ = 0;
    unsigned refusals_ = 0;
    bool mouse_reports_ = false;
};

// After an Esc, this long without more bytes makes it the Esc key: short
// enough not to be felt, long enough for a sequence to arrive whole. Keys
// are waited for only as wait_ms() says, wherever they are read.
constexpr int lone_esc_wait_ms = 20;
// Once a sequence has begun (Esc and "[" or "O") or a UTF-8 letter, its
// rest is waited for this long: a slow link (a mobile network, ssh through
// a loaded host) splits a key by a few hundred ms, and nothing is lost by
// waiting, since no key a person types begins that way.
constexpr int split_key_wait_ms = 500;
// A paste whose end mark does not come (a terminal that lost it) ends after
// this quiet, or after this many bytes, and keys flow again.
constexpr int open_paste_wait_ms = 1000;
constexpr std::size_t longest_open_paste = 1 << 20;

// No line of the shell takes more than 63 characters: a paste keeps this
// many keys, enough for every line to refuse the excess itself.
constexpr std::size_t longest_paste = 128;

// The BIOS code of one byte typed without Esc: control characters, ASCII
// and the backspace key (DEL, and ^H: the shell gives Ctrl-H no other
// meaning); 0 where none exists.
std::uint16_t byte_key(unsigned char b);

// Modifier bits as terminals send them in CSI parameters, minus one.
enum : int { mod_shift = 1, mod_alt = 2, mod_ctrl = 4 };

// The BIOS code of a character key (a Unicode code point) pressed with
// modifiers, as kitty and xterm's modifyOtherKeys report it; 0 when the
// BIOS has no such key.
std::uint16_t modified_char_key(unsigned code, int mods);

}  // namespace bp

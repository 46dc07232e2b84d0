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

#include "pc/keyboard.h"

namespace bp {

class key_decoder {
public:
    // Decodes the bytes, appending every complete key to q. An incomplete
    // sequence (a lone Esc, half a CSI, part of a UTF-8 letter) is kept
    // for the next feed.
    void feed(const char* bytes, std::size_t n, key_queue& q);
    // No more bytes followed in time: a lone Esc is the Esc key, Esc and one
    // byte an Alt key; anything longer that is unfinished is dropped.
    void flush_pending(key_queue& q);
    // True while bytes wait for their sequence to end and a short quiet
    // should settle them. Inside a paste it is false: the text waits for
    // its end mark however long the terminal takes.
    bool pending() const { return !buf_.empty() && !in_paste_; }
    // Characters that no BIOS key can carry (outside code page 866), which
    // deserve a beep: each one typed, but a paste only once.
    unsigned refusals() const { return refusals_; }

private:
    // Decodes one key at the front of buf_; returns the bytes it used, 0
    // when the front is an unfinished sequence.
    std::size_t decode_one(key_queue& q, bool final);
    std::size_t decode_escape(key_queue& q, bool final);
    std::size_t decode_csi(key_queue& q, bool final);
    std::size_t decode_ss3(key_queue& q, bool final);
    std::size_t decode_utf8(key_queue& q, bool final);
    std::size_t decode_pasted(key_queue& q);
    void put(key_queue& q, std::uint16_t code);
    void refuse();

    std::string buf_;
    bool skipping_ = false;  // inside a runaway sequence: drop up to its final byte
    bool in_paste_ = false;
    bool paste_cut_ = false;      // a line break or the length limit ended the text
    bool paste_refused_ = false;  // this paste has had its one refusal
    unsigned paste_ = 0;          // number of the current (or last) paste
    std::size_t paste_keys_ = 0;
    unsigned refusals_ = 0;
};

// No line of the shell takes more than 63 characters: a paste keeps this
// many keys, enough for every line to refuse the excess itself.
constexpr std::size_t longest_paste = 128;

// The BIOS code of one byte typed without Esc: control characters, ASCII
// and the backspace key (DEL); 0 where none exists.
std::uint16_t byte_key(unsigned char b);

// Modifier bits as terminals send them in CSI parameters, minus one.
enum : int { mod_shift = 1, mod_alt = 2, mod_ctrl = 4 };

// The BIOS code of a character key (a Unicode code point) pressed with
// modifiers, as kitty and xterm's modifyOtherKeys report it; 0 when the
// BIOS has no such key.
std::uint16_t modified_char_key(unsigned code, int mods);

}  // namespace bp

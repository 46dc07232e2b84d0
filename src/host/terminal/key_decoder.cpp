#include "host/terminal/key_decoder.h"
#include "host/pc/front_end.h"

#include <algorithm>
#include <string_view>

#include "host/terminal/bios_codes.h"
#include "host/terminal/mouse_act.h"
#include "host/terminal/scancodes.h"
#include "pc/cp866.h"
#include "pc/keys.h"
#include "pc/mouse.h"

namespace bp {

namespace {

using key_codes::named;

constexpr unsigned char esc = 0x1B;
// A sequence longer than this without its final byte is noise, not a key.
constexpr std::size_t longest_sequence = 32;
// decode_string's answer when no key string of the terminal's begins here.
constexpr std::size_t no_match = static_cast<std::size_t>(-1);

key_strings installed_strings;

void push(key_queue& q, std::uint16_t code) {
    // Code 0 means that the BIOS has no such key, and nothing is queued. The second member is 0
    // for typed keys; pasted ones carry the paste's number there.
    if (code) q.push_back({code, 0});
}

constexpr std::string_view paste_end = "\x1b[201~";

// Terminals number the keys of "ESC [ n ~" the VT220 way.
int tilde_key(int n) {
    switch (n) {
    case 1: case 7: return k_home;
    case 2: return k_ins;
    case 3: return k_del;
    case 4: case 8: return k_end;
    case 5: return k_pgup;
    case 6: return k_pgdn;
    // The numbers skip 16, so F1 to F5 and F6 to F10 need a base each: 18 gives k_f6 + 1, which is
    // F7.
    case 11: case 12: case 13: case 14: case 15: return k_f1 + (n - 11);
    case 17: case 18: case 19: case 20: case 21: return k_f6 + (n - 17);
    case 23: return k_f11;
    case 24: return k_f12;
    default: return -1;
    }
}

// The VT220's F13 .. F20 (ESC [ 25 ~ .. ESC [ 34 ~), which terminal
// descriptions number on as the Shift F-keys: F13 is Shift-F1.
int vt220_shift_f_key(int n) {
    static const int numbers[] = {25, 26, 28, 29, 31, 32, 33, 34};
    for (int i = 0; i < 8; ++i)
        if (numbers[i] == n) return k_f1 + i;
    return -1;
}

// The Sun's function keys, ESC [ n z.
int sun_key(int n) {
    if (n >= 224 && n <= 233) return k_f1 + (n - 224);
    switch (n) {
    case 234: return k_f11;
    case 235: return k_f12;
    case 214: return k_home;
    case 220: return k_end;
    case 216: return k_pgup;
    case 222: return k_pgdn;
    case 2: case 247: return k_ins;
    case 3: return k_del;
    default: return -1;
    }
}

// Final letters shared by CSI and SS3 forms; -1 for others.
int letter_key(char f) {
    switch (f) {
    case 'A': return k_up;
    case 'B': return k_down;
    case 'C': return k_right;
    case 'D': return k_left;
    case 'H': return k_home;
    case 'F': return k_end;
    case 'P': return k_f1;
    case 'Q': return k_f2;
    case 'R': return k_f3;
    case 'S': return k_f4;
    default: return -1;
    }
}

// Up to three numeric parameters of a CSI body ("1;5", "27;5;13",
// "97:65;2"); a missing one is 0, sub-parameters after ':' are ignored.
struct csi_params {
    int n[3] = {0, 0, 0};
    int count = 0;
    // Terminals send the modifier bits plus one, so "1;5" gives 4; 0 and 1 both mean no modifier.
    int mods() const { return n[1] > 1 ? n[1] - 1 : 0; }
};

// "97:65;2" gives n = {97, 2, 0} and count 2. From a fourth parameter on, count stays at 4 and
// further digits are dropped, which lets callers tell that the sequence was too long.
csi_params parse_params(std::string_view body) {
    csi_params p;
    bool in_sub = false;
    if (!body.empty()) p.count = 1;
    for (char c : body) {
        if (c == ';') {
            if (p.count < 3) ++p.count;
            else p.count = 4;
            in_sub = false;
        } else if (c == ':') {
            in_sub = true;
        } else if (c >= '0' && c <= '9' && !in_sub && p.count <= 3) {
            int& v = p.n[p.count - 1];
            // The limit keeps a long run of digits from overflowing: the largest value reached is
            // 999999 * 10 + 9.
            if (v < 1000000) v = v * 10 + (c - '0');
        }
    }
    return p;
}

}  // namespace

// The shell's own reading: BIOS codes, a paste cut at its first line break
// and at the longest line's worth, a beep for what no key can carry.
class bios_sink final : public key_sink {
public:
    bios_sink(key_decoder& d, key_queue& q) : d_(d), q_(q) {}

    void byte(unsigned char b) override { push(q_, byte_key(b)); }
    void character(char32_t c, int mods) override {
        // A terminal that sends Alt as the eighth bit (xterm's default) gives
        // Alt-1 as 0xB1, or as U+00B1 where it speaks UTF-8: that range is
        // the Alt keys here, and only here (a program under the shell gets
        // the letter).
        if (mods == 0 && c >= 0xA1 && c <= 0xFE) {
            c -= 0x80;
            mods = mod_alt;
        }
        std::uint16_t code = modified_char_key(static_cast<unsigned>(c), mods);
        if (code) push(q_, code);
        else if (c >= 0x80 && mods == 0) refuse();
    }
    void key(named_key k, int mods) override { push(q_, named(k, mods)); }
    void keypad(char c) override { push(q_, c == '\r' ? bios_key::enter : keypad_key(c)); }
    void paste_begin() override {
        d_.paste_cut_ = d_.paste_refused_ = false;
        d_.paste_keys_ = 0;
        ++d_.paste_;
    }
    void pasted(char32_t c) override {
        if (c == '\r' || c == '\n') d_.paste_cut_ = true;
        if (d_.paste_cut_ || c < 0x20 || c == 0x7F) return;
        std::uint16_t code = c < 0x80 ? ascii_key(static_cast<char>(c)) : modified_char_key(static_cast<unsigned>(c), 0);
        if (!code) {
            refuse();
        } else if (d_.paste_keys_ >= longest_paste) {
            d_.paste_cut_ = true;
        } else {
            q_.push_back({code, d_.paste_});
            ++d_.paste_keys_;
        }
    }
    void paste_end() override {}
    void mouse(const mouse_report& m) override {
        key_event k{bios_key::mouse, 0};
        if (mouse_act(m, k.mouse)) q_.push_back(k);
    }
    // The original report's form, where the shell asked for reports of a
    // terminal that has no SGR form.
    bool wants_mouse() const override { return d_.mouse_reports_; }
    void other(std::string_view) override {}  // focus reports and the like: swallowed

private:
    void refuse() {
        // One paste counts as one refusal however many characters fail; outside a paste each
        // failing character counts.
        if (d_.in_paste_ && d_.paste_refused_) return;
        d_.paste_refused_ = d_.in_paste_;
        ++d_.refusals_;
    }

    key_decoder& d_;
    key_queue& q_;
};

void install_key_strings(key_strings strings) { installed_strings = std::move(strings); }

key_decoder::key_decoder() : strings_(&installed_strings) {}

bool key_decoder::lone_escape() const {
    return !in_paste_ && (buf_ == "\x1b" || buf_ == "\x1b\x1b");
}

int key_decoder::wait_ms() const {
    if (in_paste_) return open_paste_wait_ms;
    if (buf_.empty()) return -1;
    return lone_escape() ? lone_esc_wait_ms : split_key_wait_ms;
}

void key_decoder::emit_key(named_key k, int mods) { out_->key(k, mods | (alt_next_ ? mod_alt : 0)); }

void key_decoder::emit_char(char32_t c, int mods) { out_->character(c, mods | (alt_next_ ? mod_alt : 0)); }

void key_decoder::end_paste() {
    in_paste_ = false;
    paste_bytes_ = 0;
    out_->paste_end();
}

void key_decoder::feed(const char* bytes, std::size_t n, key_queue& q) {
    bios_sink s(*this, q);
    feed(bytes, n, s);
}

void key_decoder::feed(const char* bytes, std::size_t n, key_sink& s) {
    buf_.append(bytes, n);
    out_ = &s;
    decode_all(false);
    if (buf_ == "\x1b" && !esc_told_ && s.eager_escape()) {
        s.byte(esc);
        esc_told_ = true;
    }
}

void key_decoder::flush_pending(key_queue& q) {
    bios_sink s(*this, q);
    flush_pending(s);
}

void key_decoder::flush_pending(key_sink& s) {
    out_ = &s;
    if (in_paste_) end_paste();  // its end mark is not coming
    decode_all(true);
}

void key_decoder::decode_all(bool final) {
    while (!buf_.empty()) {
        bool alt_before = alt_next_;
        std::size_t used = decode_one(final);
        if (used == 0) break;
        buf_.erase(0, used);
        if (alt_before) alt_next_ = false;  // the key after the Esc has it
    }
    out_ = nullptr;
}

std::size_t key_decoder::unknown(std::size_t used) {
    out_->other(std::string_view(buf_).substr(0, used));
    return used;
}

std::size_t key_decoder::decode_pasted() {
    std::size_t used = paste_step();
    paste_bytes_ += used;
    return used;
}

std::size_t key_decoder::paste_step() {
    auto b = static_cast<unsigned char>(buf_[0]);
    if (b == esc) {
        std::string_view have = std::string_view(buf_).substr(0, paste_end.size());
        if (paste_end.substr(0, have.size()) == have) {
            if (have.size() < paste_end.size()) return 0;  // the end mark may come in parts
            end_paste();
            return paste_end.size();
        }
        out_->pasted(b);
        return 1;
    }
    if (b >= 0x80) return decode_utf8(false);
    // A run of ASCII at once: a paste may be large, and each step costs a copy.
    std::size_t n = 0, most = std::min(buf_.size(), longest_open_paste - paste_bytes_);
    for (; n < most && static_cast<unsigned char>(buf_[n]) < 0x80 && buf_[n] != '\x1b'; ++n)
        out_->pasted(static_cast<unsigned char>(buf_[n]));
    return std::max<std::size_t>(n, 1);
}

// The longest key string of the terminal's that the bytes begin with; 0 to
// wait where they could still become a longer one.
std::size_t key_decoder::decode_string(bool final) {
    auto b = static_cast<unsigned char>(buf_[0]);
    bool may_start = b < 0x20 || b == 0x7F || (b >= 0x80 && b < 0xA0);
    if (!strings_ || strings_->empty() || !may_start) return no_match;
    const key_string* best = nullptr;
    bool longer = false;
    for (const key_string& k : *strings_) {
        if (k.bytes.size() > buf_.size()) {
            longer = longer || k.bytes.compare(0, buf_.size(), buf_) == 0;
        } else if (buf_.compare(0, k.bytes.size(), k.bytes) == 0 && (!best || k.bytes.size() > best->bytes.size())) {
            best = &k;
        }
    }
    if (longer && !final) return 0;
    if (!best) return no_match;
    switch (best->kind) {
    case key_string::named: emit_key(best->key, best->mods); break;
    case key_string::backspace: out_->byte(0x7F); break;
    case key_string::keypad_enter: out_->keypad('\r'); break;
    case key_string::shift_tab: emit_char('\t', mod_shift); break;
    }
    return best->bytes.size();
}

namespace {

// Takes what a decoding step would send, to pass its bytes on unchanged.
class step_watch final : public key_sink {
public:
    void byte(unsigned char) override {}
    void character(char32_t, int) override { keyed = true; }
    void key(named_key, int) override { keyed = true; }
    void keypad(char) override { keyed = true; }
    void paste_begin() override { paste = true; }
    void pasted(char32_t) override {}
    void paste_end() override {}
    void mouse(const mouse_report&) override { keyed = true; }
    void other(std::string_view) override { keyed = true; }
    bool keyed = false, paste = false;
};

}  // namespace

// The Esc at the front has gone on already (eager_escape): a sequence it
// began goes on as the rest of its bytes, as the terminal sent them; a
// lone Esc has nothing more to send.
std::size_t key_decoder::decode_told_escape(bool final) {
    if (buf_.size() > 1 && static_cast<unsigned char>(buf_[1]) == esc) {  // a second Esc: a key afresh
        esc_told_ = false;
        return 1;
    }
    key_sink* sink = out_;
    step_watch watch;
    out_ = &watch;
    esc_told_ = false;
    std::size_t used = decode_one(final);
    out_ = sink;
    if (used == 0) {
        esc_told_ = true;
        return 0;
    }
    if (watch.paste) sink->paste_begin();
    else if (used > 1) sink->other(std::string_view(buf_).substr(1, used - 1));
    return used;
}

std::size_t key_decoder::decode_one(bool final) {
    auto b = static_cast<unsigned char>(buf_[0]);
    if (skipping_) {
        if (b >= 0x20 && b <= 0x7E) {
            skipping_ = b < 0x40;
            return 1;
        }
        skipping_ = false;
    }
    if (in_paste_ && paste_bytes_ >= longest_open_paste) end_paste();
    if (in_paste_) return decode_pasted();
    if (esc_told_) return decode_told_escape(final);
    if (std::size_t used = decode_string(final); used != no_match) return used;
    if (b == esc) return decode_escape(final);
    if (b >= 0x80) return decode_utf8(final);
    out_->byte(b);
    return 1;
}

std::size_t key_decoder::decode_escape(bool final) {
    if (buf_.size() == 1) {
        if (!final) return 0;
        out_->byte(esc);
        return 1;
    }
    auto c = static_cast<unsigned char>(buf_[1]);
    if (c == '[') return decode_csi(final);
    if (c == 'O') return decode_ss3(final);
    if (c > 0x20 && c < 0x7F) {  // Alt and a character
        emit_char(c, mod_alt);
        return 2;
    }
    if (c == '\r') {  // Alt-Enter
        emit_char('\r', mod_alt);
        return 2;
    }
    if (c == esc) {  // rxvt's Alt with a named key: Esc before its sequence
        if (buf_.size() == 2 && !final) return 0;
        if (buf_.size() > 2 && (buf_[2] == '[' || buf_[2] == 'O')) {
            alt_next_ = true;
            return 1;
        }
    }
    // Esc and then another key (a control byte, a second Esc): two keys.
    out_->byte(esc);
    return 1;
}

std::size_t key_decoder::decode_csi(bool final) {
    if (buf_.size() == 2) {
        if (!final) return 0;
        emit_char('[', mod_alt);
        return 2;
    }
    if (buf_[2] == '[') {  // the Linux console's F1 .. F5: ESC [ [ A .. E
        if (buf_.size() == 3) return final ? 3 : 0;
        char f = buf_[3];
        if (f < 'A' || f > 'E') return unknown(4);
        emit_key(static_cast<named_key>(k_f1 + (f - 'A')), 0);
        return 4;
    }
    if (buf_[2] == 'M' && out_->wants_mouse()) return decode_x10_mouse(final);
    std::size_t i = 2;
    while (i < buf_.size()) {
        auto c = static_cast<unsigned char>(buf_[i]);
        if (c < 0x20 || c > 0x7E) return i;  // broken off: drop it, keep the byte
        bool rxvt_shift = c == '$' && i > 2;  // rxvt ends Shift keys with '$'
        if ((c >= 0x40 && c <= 0x7E) || rxvt_shift) break;
        if (++i > longest_sequence) {
            skipping_ = true;
            return i;
        }
    }
    if (i == buf_.size()) return final ? i : 0;
    char f = buf_[i];
    csi_params p = parse_params(std::string_view(buf_).substr(2, i - 2));
    std::size_t used = i + 1;
    if (buf_[2] == '<' && (f == 'M' || f == 'm') && p.count == 3) {  // an SGR mouse report
        int b = p.n[0];
        mouse_report m;
        m.motion = b & 32;
        m.button = (b & 64) ? 4 + (b & 3) : (b & 3) == 3 ? 0 : 1 + (b & 3);
        m.press = f == 'M' && !m.motion;
        m.mods = (b & 4 ? mod_shift : 0) | (b & 8 ? mod_alt : 0) | (b & 16 ? mod_ctrl : 0);
        m.col = p.n[1] - 1;
        m.row = p.n[2] - 1;
        out_->mouse(m);
        return used;
    }
    if (p.count > 3 || (buf_[2] >= '<' && buf_[2] <= '?')) return unknown(used);  // private forms: not keys
    int k = letter_key(f);
    if (k >= 0) {
        emit_key(static_cast<named_key>(k), p.mods());
        return used;
    }
    switch (f) {
    case '~': case '^': case '@': case '$': {
        if (f == '~' && p.n[0] == 27) {  // xterm modifyOtherKeys: 27;mods;code~
            emit_char(static_cast<char32_t>(p.n[2]), p.mods());
            break;
        }
        if (f == '~' && p.n[0] == 200) {  // a paste begins
            in_paste_ = true;
            paste_bytes_ = 0;
            out_->paste_begin();
            break;
        }
        int mods = f == '^' ? mod_ctrl : f == '$' ? mod_shift : f == '@' ? mod_ctrl | mod_shift : p.mods();
        int t = tilde_key(p.n[0]);
        if (t < 0 && f == '~' && (t = vt220_shift_f_key(p.n[0])) >= 0) mods |= mod_shift;
        if (t < 0) return unknown(used);
        emit_key(static_cast<named_key>(t), mods);
        break;
    }
    case 'u':  // kitty and fixterms: code;mods u
        if (!decode_kitty_keypad(p.n[0], p.mods())) {
            if (p.n[0] >= 0xE000 && p.n[0] <= 0xF8FF) return unknown(used);  // keys of its own: F13 .., media
            emit_char(static_cast<char32_t>(p.n[0]), p.mods());
        }
        break;
    case 'Z': emit_char('\t', mod_shift); break;  // Shift-Tab
    case 'z': {
        int k = sun_key(p.n[0]);
        if (k < 0) return unknown(used);
        emit_key(static_cast<named_key>(k), p.mods());
        break;
    }
    case 'a': case 'b': case 'c': case 'd': {  // rxvt's Shift arrows
        static const named_key arrows[] = {k_up, k_down, k_right, k_left};
        emit_key(arrows[f - 'a'], mod_shift);
        break;
    }
    default: return unknown(used);  // focus reports and the like
    }
    return used;
}

// The keypad in kitty's keyboard protocol: keys of their own, numbered from
// 57399 (its 0) on; false for other codes.
bool key_decoder::decode_kitty_keypad(int code, int mods) {
    constexpr int kp_0 = 57399, kp_enter = 57414, kp_left = 57417, kp_begin = 57427;
    if (code < kp_0 || code > kp_begin) return false;
    if (code == kp_enter && mods == 0) {
        out_->keypad('\r');  // a child in keypad mode tells it from Enter
    } else if (code == kp_enter) {
        emit_char('\r', mods);
    } else if (code < kp_left) {
        static const char chars[] = "0123456789./*-+\r=,";
        out_->keypad(chars[code - kp_0]);
    } else if (code < kp_begin) {
        static const named_key keys[] = {k_left, k_right, k_up, k_down, k_pgup, k_pgdn, k_home, k_end, k_ins, k_del};
        emit_key(keys[code - kp_left], mods);
    }
    return true;
}

// ESC [ M and three bytes, each 32 more than its value: the terminal's
// mouse report where it has no SGR form.
std::size_t key_decoder::decode_x10_mouse(bool final) {
    // The three bytes after the M can have values that look like other input, so the report is
    // taken by length; a flush drops a short one whole.
    if (buf_.size() < 6) return final ? buf_.size() : 0;
    int b = static_cast<unsigned char>(buf_[3]) - 32;
    mouse_report m;
    m.motion = b & 32;
    bool wheel = b & 64;
    m.button = wheel ? 4 + (b & 3) : (b & 3) == 3 ? 0 : 1 + (b & 3);
    // A release is sent as button 3 without saying which button it was. The wheel has no release,
    // so its reports count as presses.
    m.press = !m.motion && (wheel || (b & 3) != 3);
    m.mods = (b & 4 ? mod_shift : 0) | (b & 8 ? mod_alt : 0) | (b & 16 ? mod_ctrl : 0);
    // 32 for the offset and 1 more because the terminal counts from 1: byte 33 is column 0.
    m.col = static_cast<unsigned char>(buf_[4]) - 33;
    m.row = static_cast<unsigned char>(buf_[5]) - 33;
    out_->mouse(m);
    return 6;
}

std::size_t key_decoder::decode_ss3(bool final) {
    if (buf_.size() == 2) {
        if (!final) return 0;
        out_->character('O', mod_alt);
        return 2;
    }
    std::size_t i = 2;
    while (i < buf_.size() && ((buf_[i] >= '0' && buf_[i] <= '9') || buf_[i] == ';')) {
        if (++i > longest_sequence) {
            skipping_ = true;
            return i;
        }
    }
    if (i == buf_.size()) return final ? i : 0;
    auto f = static_cast<unsigned char>(buf_[i]);
    if (f < 0x20 || f > 0x7E) return i;
    // Old xterms put the modifier alone: ESC O 5 P.
    std::string_view body = std::string_view(buf_).substr(2, i - 2);
    csi_params p = parse_params(body);
    int mods = p.count >= 2 ? p.mods() : (p.n[0] > 1 ? p.n[0] - 1 : 0);
    int k = letter_key(static_cast<char>(f));
    if (k >= 0) {
        emit_key(static_cast<named_key>(k), mods);
    } else if (f >= 'a' && f <= 'd') {  // rxvt's Ctrl arrows
        static const named_key arrows[] = {k_up, k_down, k_right, k_left};
        emit_key(arrows[f - 'a'], mod_ctrl);
    } else if (f == 'M') {  // keypad Enter
        out_->keypad('\r');
    } else if (f >= 'j' && f <= 'y') {  // application keypad: * + , - . / 0 .. 9
        out_->keypad("*+,-./0123456789"[f - 'j']);
    } else if (f == 'X') {
        out_->keypad('=');
    } else {
        return unknown(i + 1);
    }
    return i + 1;
}

// A byte that begins no UTF-8 letter is an 8-bit character: Alt and a key
// where the terminal sends Alt as the eighth bit (the sink decides).
std::size_t key_decoder::not_utf8(std::size_t used) {
    auto b = static_cast<unsigned char>(buf_[0]);
    if (!in_paste_ && b >= 0xA1 && b <= 0xFE) emit_char(b, 0);
    return used;
}

std::size_t key_decoder::decode_utf8(bool final) {
    auto b = static_cast<unsigned char>(buf_[0]);
    std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (len == 1 || b >= 0xF8) return not_utf8(1);  // a stray continuation byte
    for (std::size_t i = 1; i < len && i < buf_.size(); ++i)
        if ((static_cast<unsigned char>(buf_[i]) & 0xC0) != 0x80) return not_utf8(in_paste_ ? i : 1);  // broken
    if (buf_.size() < len) return final ? not_utf8(in_paste_ ? buf_.size() : 1) : 0;
    std::size_t at = 0;
    char32_t c = utf8_next(std::string_view(buf_).substr(0, len), at);
    if (in_paste_) out_->pasted(c);
    else emit_char(c, 0);
    return len;
}

}  // namespace bp

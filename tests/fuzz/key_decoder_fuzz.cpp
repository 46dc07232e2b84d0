// The key decoder fed any bytes a terminal could send, with and without a
// terminal description's key strings. Properties:
// - a read cut anywhere decodes to the same keys as the read whole (a
//   sequence split by a slow link is still one key);
// - the decoder asks for a bounded wait, and once it has passed
//   (flush_pending) nothing waits, and the bytes kept for an unfinished
//   sequence stay few;
// - a paste's keys are never Enter or a control key, and no more than
//   longest_paste a paste;
// - after that wait an Enter typed is an Enter, whatever came before (an
//   unfinished paste too): the decoder never stops taking keys.
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/terminal_keys.h"
#include "pc/keys.h"
#include "stream_cuts.h"

// Last: curses names keys and capabilities with macros.
#include <curses.h>
#include <term.h>

namespace {

using bp::key_decoder;
using bp::key_queue;
using fuzz::cuts;

// Every event of the sink form, written down in order.
class recording_sink final : public bp::key_sink {
public:
    explicit recording_sink(bool mouse) : mouse_(mouse) {}
    std::string log;
    bool wants_mouse() const override { return mouse_; }
    void byte(unsigned char b) override { put('b', b); }
    void character(char32_t c, int mods) override { put('c', c, mods); }
    void key(bp::named_key k, int mods) override { put('k', k, mods); }
    void keypad(char c) override { put('K', static_cast<unsigned char>(c)); }
    void paste_begin() override { log += '['; }
    void pasted(char32_t c) override { put('p', c); }
    void paste_end() override { log += ']'; }
    void mouse(const bp::mouse_report& m) override {
        put('m', m.button, m.mods);
        put(m.press ? 'P' : 'R', m.col, m.row);
        log += m.motion ? '+' : '-';
    }
    void other(std::string_view bytes) override {
        put('o', static_cast<unsigned>(bytes.size()));
        log.append(bytes);
    }

private:
    bool mouse_;
    void put(char tag, unsigned a, unsigned b = 0) {
        log += tag;
        log += std::to_string(a);
        log += ',';
        log += std::to_string(b);
        log += ';';
    }
};

// The most bytes an unfinished sequence may keep: a CSI's bound, and a few.
constexpr std::size_t held_bound = 64;
// The longest wait the decoder may ask for, in ms: a person notices more.
constexpr int wait_bound = 2000;

// The key strings of a few terminals' descriptions, as the view installs
// them; the input's first byte picks one set, or none.
const std::vector<bp::key_strings>& described_terminals() {
    static const std::vector<bp::key_strings> sets = [] {
        std::vector<bp::key_strings> out(1);
        for (const char* term : {"xterm-256color", "vt100", "linux", "rxvt-unicode-256color", "st-256color"}) {
            int err = 0;
            if (::setupterm(const_cast<char*>(term), 1, &err) != OK) continue;
            out.push_back(bp::terminal_key_strings(0x7F));
            ::del_curterm(cur_term);
        }
        return out;
    }();
    return sets;
}

struct decoder_setup {
    const bp::key_strings* strings;
    bool mouse;
};

decoder_setup setup_of(const std::string& s) {
    unsigned char b = s.empty() ? 0 : static_cast<unsigned char>(s[0]);
    const auto& sets = described_terminals();
    return {&sets[b % sets.size()], (b & 0x80) != 0};
}

std::string decode_in_reads(const std::string& s, const std::vector<std::size_t>& at, unsigned& refusals) {
    decoder_setup setup = setup_of(s);
    key_decoder d;
    d.use_strings(setup.strings);
    recording_sink sink(setup.mouse);
    std::size_t from = 0;
    for (std::size_t to : at) {
        d.feed(s.data() + from, to - from, sink);
        FUZZ_CHECK(d.held() <= held_bound);
        from = to;
    }
    d.flush_pending(sink);
    refusals = d.refusals();
    return sink.log;
}

void check_split_reads(const std::string& s) {
    unsigned whole_refusals = 0, refusals = 0;
    std::string whole = decode_in_reads(s, {s.size()}, whole_refusals);
    std::vector<std::size_t> bytewise;
    for (std::size_t i = 1; i <= s.size(); ++i) bytewise.push_back(i);
    FUZZ_CHECK(decode_in_reads(s, bytewise, refusals) == whole);
    FUZZ_CHECK(refusals == whole_refusals);
    for (unsigned seed = 0; seed < 3; ++seed) {
        FUZZ_CHECK(decode_in_reads(s, cuts(s, seed), refusals) == whole);
        FUZZ_CHECK(refusals == whole_refusals);
    }
}

void check_paste_keys(const key_queue& q) {
    std::vector<std::size_t> per_paste;
    for (const bp::key_event& k : q) {
        FUZZ_CHECK(k.code != 0);
        if (k.paste == 0) continue;
        FUZZ_CHECK((k.code & 0xFF) >= 0x20 && (k.code & 0xFF) != 0x7F);
        if (per_paste.size() <= k.paste) per_paste.resize(k.paste + 1);
        FUZZ_CHECK(++per_paste[k.paste] <= bp::longest_paste);
    }
}

// Reads as the terminal view takes them, with the wait it asks for passing
// after each read.
void check_wait_ends_sequences(const std::string& s) {
    key_decoder d;
    d.use_strings(setup_of(s).strings);
    key_queue q;
    std::size_t from = 0;
    for (std::size_t to : cuts(s, 7)) {
        d.feed(s.data() + from, to - from, q);
        FUZZ_CHECK(d.held() <= held_bound);
        FUZZ_CHECK(d.wait_ms() >= -1 && d.wait_ms() <= wait_bound);
        if (d.wait_ms() >= 0) d.flush_pending(q);
        FUZZ_CHECK(d.wait_ms() == -1);
        from = to;
    }
    check_paste_keys(q);
    std::size_t before = q.size();
    d.feed("\r", 1, q);
    if (d.wait_ms() >= 0) d.flush_pending(q);
    FUZZ_CHECK(q.size() == before + 1);
    FUZZ_CHECK(q.back() == (bp::key_event{bp::bios_key::enter, 0}));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;  // long reads say nothing short ones do not
    std::string s(reinterpret_cast<const char*>(data), size);
    check_split_reads(s);
    check_wait_ends_sequences(s);
    return 0;
}

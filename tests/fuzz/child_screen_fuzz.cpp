// A child's output, any bytes, through the emulator into the video buffer.
// Properties, after every write: the rows copied as changed give the same
// screen as a copy of every row (no change goes unseen); the cursor is on
// the screen; every cell holds a glyph. And the screen and the replies are
// the same however the output was cut into writes (where it is plain
// text, see plain_text).
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "host/child/child_screen.h"
#include "host/pc/cell_marks.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "pc/video.h"
#include "stream_cuts.h"

namespace {

struct outcome {
    std::vector<bp::texel_struct> cells;
    std::string replies;
    int col = 0, row = 0;
    bool operator==(const outcome&) const = default;
};

std::vector<bp::texel_struct> video() {
    const bp::texel_struct* first = &(*bp::screen_ptr)[0][0];
    return {first, first + bp::screen_rows * bp::screen_cols};
}

void check_screen() {
    std::vector<bp::texel_struct> changed_rows = video();
    for (const bp::texel_struct& t : changed_rows) FUZZ_CHECK(t.ch != 0);
    int col = -1, row = -1;
    bp::console_cursor(col, row);
    FUZZ_CHECK(col >= 0 && col < bp::screen_cols && row >= 0 && row < bp::screen_rows);
}

outcome run(std::string_view s, const std::vector<std::size_t>& ends) {
    bp::machine_reset();
    // A terminal of 24 rows gives the child one row less (the input's first
    // byte chooses).
    bp::child_screen term(!s.empty() && (static_cast<unsigned char>(s[0]) & 0x80) ? bp::screen_rows - 1
                                                                                  : bp::screen_rows);
    term.load_video_buffer();
    std::size_t from = 0;
    for (std::size_t to : ends) {
        term.write(s.substr(from, to - from));
        from = to;
        term.copy_to_video_buffer(false, nullptr);
        check_screen();
        std::vector<bp::texel_struct> changed_rows = video();
        term.copy_to_video_buffer(true, nullptr);
        FUZZ_CHECK(video() == changed_rows);
        FUZZ_CHECK(term.replies().size() <= bp::max_pending_input);
    }
    outcome o;
    o.cells = video();
    o.replies = term.replies();
    bp::console_cursor(o.col, o.row);
    // The ends the console gives a child: both leave a screen of glyphs.
    term.leave_alternate_screen();
    term.copy_to_video_buffer(false, nullptr);
    check_screen();
    term.wrap_pending_cursor();
    check_screen();
    return o;
}

// Whether the bytes are whole UTF-8 of letters that stand alone (Latin,
// Cyrillic, dashes and quotes, box drawing). libvterm 0.1.4 draws what
// follows a broken letter in the same write differently (its replacement
// glyph lost at a write's end, the line-drawing set skipped), never joins a
// combining mark that begins a write to the letter before it, and skips the
// line-drawing set after a mark or any letter past ASCII in the same write:
// so only such text, and ASCII alone where a character set is chosen, is the
// same however it is cut. Differences of the emulator's own.
// A control byte inside an escape is done and the escape goes on ("ESC NUL
// ( 0" chooses line drawing too), so those are looked past.
bool chooses_character_set(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\x1b') continue;
        std::size_t j = i + 1;
        while (j < s.size() && static_cast<unsigned char>(s[j]) < 0x20 && s[j] != '\x1b') ++j;
        if (j < s.size() && (s[j] == '(' || s[j] == ')' || s[j] == '*' || s[j] == '+')) return true;
    }
    return false;
}

bool plain_text(std::string_view s) {
    if (chooses_character_set(s))
        for (char c : s)
            if (static_cast<unsigned char>(c) >= 0x80) return false;
    for (std::size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        char32_t c = len == 1 ? b : b & (0x7F >> len);
        for (std::size_t k = 1; k < len; ++k) {
            auto cont = static_cast<unsigned char>(s[i + k]);
            if ((cont & 0xC0) != 0x80) return false;
            c = c << 6 | (cont & 0x3F);
        }
        bool alone = c < 0x80 || (c >= 0xA0 && c <= 0x2FF) || (c >= 0x400 && c <= 0x482) ||
                     (c >= 0x48A && c <= 0x4FF) || (c >= 0x2010 && c <= 0x2027) || (c >= 0x2500 && c <= 0x259F);
        if (!alone || (len == 2 && c < 0x80) || (len == 3 && c < 0x800)) return false;
        i += len;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;  // a screen or two of output; longer only runs slower
    std::string_view s(reinterpret_cast<const char*>(data), size);
    outcome whole = run(s, {s.size()});
    if (plain_text(s)) FUZZ_CHECK(run(s, fuzz::cuts(s, 1, 17)) == whole);
    return 0;
}

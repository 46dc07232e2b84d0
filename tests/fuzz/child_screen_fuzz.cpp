// A child's output, any bytes, through the emulator into the video buffer.
// Properties, after every write: the rows copied as changed give the same
// screen as a copy of every row (no change goes unseen); the cursor is on
// the screen; every cell holds a glyph. And the screen and the replies are
// the same however the output was cut into writes (where it is whole
// UTF-8).
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "host/child/child_screen.h"
#include "host/terminal/cell_marks.h"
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

// Whether the bytes are whole UTF-8: after a broken letter libvterm 0.1.4
// draws what follows in the same write differently (its replacement glyph
// lost at a write's end, the character set of the line-drawing letters
// skipped), so that only whole text is the same however it is cut. A
// difference of the emulator's own, which the console cannot mend.
bool whole_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size() || (len == 2 && b < 0xC2)) return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;  // a screen or two of output; longer only runs slower
    std::string_view s(reinterpret_cast<const char*>(data), size);
    outcome whole = run(s, {s.size()});
    if (whole_utf8(s)) FUZZ_CHECK(run(s, fuzz::cuts(s, 1, 17)) == whole);
    return 0;
}

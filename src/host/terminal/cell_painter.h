// What the terminal view asks of whatever paints its terminal: the own
// writer where the terminal speaks ANSI with UTF-8, curses elsewhere.
#pragma once
#include "host/terminal/byte_sink.h"
#include "host/pc/cell_marks.h"
#include "pc/video.h"

namespace bp {

// The screen a paint brings the terminal to.
struct frame {
    const screen_array& cells;
    const marks_array* marks;  // underline and the like; none: no marks
    int cur_row, cur_col;      // 0-based
    bool cursor_shown;
    bool bell;  // the console has beeped since the last paint
};

class cell_painter {
public:
    virtual ~cell_painter() = default;
    // The terminal's screen is unknown (first draw, a resize, after a
    // child): the next paint draws every cell.
    virtual void forget() = 0;
    // Brings the terminal from what it shows to f, as bytes into out (the
    // curses painter sends through curses' own output instead).
    virtual void paint(const frame& f, byte_sink& out) = 0;
};

}  // namespace bp

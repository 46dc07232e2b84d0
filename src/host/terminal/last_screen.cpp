#include "host/terminal/last_screen.h"

#include "host/terminal/screen_writer.h"

namespace bp {

void paint_screen(raw_writer& out, const screen_array& screen, int colours, bool utf8,
                  int term_rows, int term_cols, int cur_col, int cur_row) {
    // What runs next expects a plain terminal: scrolling over the whole
    // screen first.
    out.put("\x1b[r");
    screen_writer w(colours, true, utf8);
    w.clip(term_rows, term_cols, term_rows < screen_rows ? screen_rows - term_rows : 0);
    w.forget();
    w.draw(screen, out);
    w.leave(cur_row, cur_col, out);
    out.flush();
}

}  // namespace bp

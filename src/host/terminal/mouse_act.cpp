/*
 * Turns a zero-based press report from the terminal into the shell's one-based mouse event; a
 * refused report returns before ev is touched.
 */
#include "host/terminal/mouse_act.h"

#include "pc/video.h"

namespace bp {

bool mouse_act(const mouse_report& m, mouse_event& ev) {
    if (!m.press || m.motion) return false;
    if (m.col < 0 || m.col >= screen_cols || m.row < 0 || m.row >= screen_rows) return false;
    switch (m.button) {
    case 1: ev.kind = mouse_event::left; break;
    case 3: ev.kind = mouse_event::right; break;
    case 4: ev.kind = mouse_event::wheel_up; break;
    case 5: ev.kind = mouse_event::wheel_down; break;
    default: return false;
    }
    // Columns 0 to 79 become 1 to 80, which an unsigned char holds.
    ev.x = static_cast<unsigned char>(m.col + 1);
    ev.y = static_cast<unsigned char>(m.row + 1);
    return true;
}

}  // namespace bp

#include "shell/panel_mouse.h"

#include "pc/keys.h"
#include "shell/marking.h"
#include "shell/state.h"

namespace bp {

namespace {

constexpr int first_row = 3, rows = 19;  // the entries' rows, under the titles
constexpr int name_cells = 12, brief_column = 13;  // a brief column: a name and its bar
constexpr int full_cells = 38;  // name, size, date and time
constexpr int wheel_step = 3;

// The key of a label on row 25: F1's label begins at column 1, each next
// one 8 columns on.
int key_bar_key(int x) {
    int k = x / 8 + 1;
    if (k > 10) k = 10;
    return bios_key::f1 + (k - 1) * 0x100;
}

}  // namespace

int entry_at(int x, int y) {
    int row = y - first_row, cell = x - 2;
    if (row < 0 || row >= rows || cell < 0) return -1;
    // The full view's one column is as wide as its row; the brief view has
    // three, each a name and the bar after it.
    int column = mode == 1 ? cell / full_cells : cell / brief_column;
    if (column > (mode == 1 ? 0 : 2) || (mode != 1 && cell % brief_column >= name_cells)) return -1;
    int i = first_file + column * rows + row;
    return i <= last_file ? i : -1;
}

int panel_mouse(loop_locals& L, const mouse_event& ev) {
    if (ev.kind == mouse_event::wheel_up || ev.kind == mouse_event::wheel_down) {
        curfile += ev.kind == mouse_event::wheel_up ? -wheel_step : wheel_step;
        return 0;
    }
    if (ev.y == screen_rows) return ev.kind == mouse_event::right ? 0 : key_bar_key(ev.x);
    int i = entry_at(ev.x, ev.y);
    if (i < 0) return 0;
    curfile = i;
    if (ev.kind == mouse_event::double_left) return bios_key::enter;
    if (ev.kind == mouse_event::right) {
        key_insert(L);  // marks as Insert does, and stays on the entry
        curfile = i;
    }
    return 0;
}

}  // namespace bp

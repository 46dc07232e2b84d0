#include "ui/box_mouse.h"

#include "pc/machine.h"
#include "ui/window.h"

namespace bp {

namespace {

bool is_click(const mouse_event& ev) {
    return ev.kind == mouse_event::left || ev.kind == mouse_event::double_left;
}

char screen_char(int x, int y) {
    if (x < 1 || x > screen_cols || y < 1 || y > screen_rows) return 0;
    return static_cast<char>((*screen_ptr)[y - 1][x - 1].ch);
}

// The question shows its answers as "(Y/N)": the letter clicked, where it
// stands in that form, is the answer.
int clicked_answer(const mouse_event& ev) {
    if (!is_click(ev)) return 0;
    int x = ev.x, y = ev.y;
    char c = screen_char(x, y);
    if (c == 'Y' && screen_char(x - 1, y) == '(' && screen_char(x + 1, y) == '/' && screen_char(x + 2, y) == 'N') return 'y';
    if (c == 'N' && screen_char(x - 1, y) == '/' && screen_char(x - 2, y) == 'Y' && screen_char(x + 1, y) == ')') return 'n';
    return 0;
}

}  // namespace

bool clicked_in_window(const mouse_event& ev, int col, int row, int width) {
    if (!is_click(ev)) return false;
    int x = msx + col - 1, y = msy + row - 1;
    return ev.y == y && ev.x >= x && ev.x < x + width;
}

int yes_no_key() {
    mouse_event ev;
    int k = key_or_mouse(ev, true);
    if (k == bios_key::mouse) return clicked_answer(ev);
    return k & 0xFF;
}

}  // namespace bp

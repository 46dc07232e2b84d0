#include "ui/box_mouse.h"

#include "pc/machine.h"
#include "ui/window.h"

namespace bp {

namespace {

bool is_click(const mouse_event& ev) {
    return ev.kind == mouse_event::left || ev.kind == mouse_event::double_left;
}

// The question shows its answers as "(Y/N)": the letter clicked, where it
// stands in that form, is the answer.
int clicked_answer(const mouse_event& ev) {
    static const char form[] = "(Y/N)";
    if (!is_click(ev)) return 0;
    const texel_struct* row = (*screen_ptr)[ev.y - 1];
    int x = ev.x - 1, answer = row[x].ch == 'Y' ? 'y' : 'n';
    int start = x - (answer == 'y' ? 1 : 3);
    if (start < 0 || start > screen_cols - 5) return 0;
    for (int k = 0; k < 5; ++k)
        if (row[start + k].ch != form[k]) return 0;
    return answer;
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

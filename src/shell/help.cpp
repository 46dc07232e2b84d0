#include "shell/help.h"

#include "pc/attributes.h"
#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/texts.h"
#include "ui/window.h"

namespace bp {

namespace {

// The window spans rows 1 to 24, its shadow row 25; the frame leaves the
// 20 rows 3 to 22 for the lines, one key each.
constexpr int help_left = 3, help_top = 1, help_right = 77, help_bottom = 24;
static_assert(help_lines <= help_bottom - help_top - 3, "one row a line, inside the frame");

}  // namespace

void help() {
    make_window(help_left, help_top, help_right, help_bottom, attr::dialog);
    constexpr int width = help_right - help_left + 1;
    // Title and hint stand on the frame's lines, as the error box's title does.
    gotoxy((width - 6) / 2 + 1, 2);
    cputs(" Help ");
    int row = 3;
    for (int k = 0; k < help_lines; ++k) {
        gotoxy(6, row++);
        cputs(tx(text::help_first_line, k));
    }
    gotoxy((width - 15) / 2 + 1, help_bottom - help_top);
    cputs(" Press any key ");
    bioskey(0);
    close_window();
}

}  // namespace bp

#include "shell/help.h"

#include "pc/attributes.h"
#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/keys.h"
#include "pc/texts.h"
#include "ui/window.h"

namespace bp {

namespace {

// The window spans rows 1 to 24, its shadow row 25; the frame leaves the
// 20 rows 3 to 22 for the lines, one key each.
constexpr int help_left = 3, help_top = 1, help_right = 77, help_bottom = 24;
static_assert(help_lines <= help_bottom - help_top - 3 && help_page2_lines <= help_lines,
              "one row a line, inside the frame");

// A page of lines from row 3 on, over what the page before left there.
void show_page(text first, int count) {
    for (int k = 0; k < help_lines; ++k) {
        gotoxy(5, 3 + k);
        for (int col = 5; col <= 71; ++col) putch(' ');  // the frame's inside
        gotoxy(6, 3 + k);
        if (k < count) cputs(tx(first, k));
    }
}

}  // namespace

// The shell's keys; PgDn turns to the second page (the viewer's keys),
// any other key closes the window.
void help() {
    make_window(help_left, help_top, help_right, help_bottom, attr::dialog);
    constexpr int width = help_right - help_left + 1;
    // Title and hints stand on the frame's lines, as the error box's title does.
    gotoxy((width - 6) / 2 + 1, 2);
    cputs(" Help ");
    gotoxy(width - 20, 2);
    cputs(tx(text::help_more));
    show_page(text::help_first_line, help_lines);
    gotoxy((width - 15) / 2 + 1, help_bottom - help_top);
    cputs(" Press any key ");
    if (bioskey(0) == bios_key::pgdn) {
        show_page(text::help_page2_first, help_page2_lines);
        bioskey(0);
    }
    close_window();
}

}  // namespace bp

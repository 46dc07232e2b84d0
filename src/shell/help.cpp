#include "shell/help.h"

#include "pc/attributes.h"
#include "pc/console.h"
#include "pc/keyboard.h"
#include "ui/window.h"

namespace bp {

namespace {

// The window spans rows 1 to 24, its shadow row 25; the frame leaves the
// 20 rows 3 to 22 for the lines, one key each.
constexpr int help_left = 3, help_top = 1, help_right = 77, help_bottom = 24;

const char* const help_lines[] = {
    "F1         this help",
    "F2         copy the marked entries, or the cursor entry",
    "F3         rename or move the marked entries, or the cursor entry",
    "F4         make a directory",
    "F5         delete the marked entries, or the cursor entry",
    "F6         edit the cursor entry",
    "F7         remember the current path as the story path",
    "F8         memory map",
    "F9         full view / brief view",
    "F10        quit",
    "Up Down    move the cursor by one entry",
    "Home End   the first entry, the last entry",
    "Left Right 19 entries back, on (a column of the brief view)",
    "PgUp PgDn  a page of the view back, on",
    "Insert     mark or unmark the cursor entry, then move down",
    "Enter      run the command line, or enter or run the cursor entry",
    "Ctrl-Enter put the cursor entry's name on the command line",
    "Ctrl-O     show the user screen, the output of the commands",
    "Ctrl-R     read the directory again",
    "Esc        clear the command line",
};

}  // namespace

void help() {
    make_window(help_left, help_top, help_right, help_bottom, attr::dialog);
    constexpr int width = help_right - help_left + 1;
    // Title and hint stand on the frame's lines, as the error box's title does.
    gotoxy((width - 6) / 2 + 1, 2);
    cputs(" Help ");
    int row = 3;
    for (const char* line : help_lines) {
        gotoxy(6, row++);
        cputs(line);
    }
    gotoxy((width - 15) / 2 + 1, help_bottom - help_top);
    cputs(" Press any key ");
    bioskey(0);
    close_window();
}

}  // namespace bp

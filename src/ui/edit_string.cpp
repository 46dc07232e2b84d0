/*
 * Runs a one-line editor in a pop-up window, writing straight into the caller's buffer. Each pass
 * of the loop applies the key read in the pass before, redraws the buttons, places the cursor and
 * waits again. Clicks are turned into keys first, so both end the loop the same way.
 */
#include "ui/edit_string.h"

#include <cstring>

#include "pc/attributes.h"
#include "pc/console.h"
#include "pc/keyboard.h"
#include "ui/box_mouse.h"
#include "ui/window.h"
#include "pc/keys.h"
#include "pc/texts.h"

namespace bp {

namespace {

// With the closing null these make the 61 bytes asked of the caller.
constexpr int max_text = 60;     // characters that typing may reach
constexpr int field_col = 6;     // the edit field, row 4, 62 cells
constexpr int button_row = 6;

void draw_layout(const char* header, const char* str, const char* edstr, int sl) {
    gotoxy((74 - sl) / 2, 2);
    cputs(header);
    gotoxy(6, 3);
    cputs(str);
    textattr(attr::dialog_field);
    gotoxy(field_col, 4);
    cprintf("%-62s", edstr);
    textattr(attr::dialog);
    gotoxy(4, 5);
    // The rule joins the frame's sides: 1 + 67 + 1 cells from column 4 end at column 72, the right
    // side.
    putch(0xC7);
    for (int i = 0; i < 67; ++i) putch(0xC4);
    putch(0xB6);
}

void draw_buttons(const char* header, int sl, int sel) {
    textattr(sel != 0 ? attr::dialog : attr::dialog_field);
    gotoxy(30 - sl, button_row);
    cprintf("[ %s ]", header);
    textattr(sel == 1 ? attr::dialog_field : attr::dialog);
    gotoxy(39, button_row);
    cputs(tx(text::cancel_button));
}

// A key, or a click on a button: the first is Enter (the text taken,
// whichever button the keys had chosen), Cancel is Esc.
int dialog_key(int sl, int& sel) {
    mouse_event ev;
    int key = key_or_mouse(ev);
    if (key != bios_key::mouse) return key;
    // Brackets and blanks add 4 cells to the title: one of 4 letters takes columns 26 to 33.
    if (clicked_in_window(ev, 30 - sl, button_row, sl + 4)) {
        sel = 0;
        return bios_key::enter;
    }
    if (clicked_in_window(ev, 39, button_row, static_cast<int>(std::strlen(tx(text::cancel_button))))) return bios_key::esc;
    return 0;
}

}  // namespace

int edit_string(const char* header, const char* str, char* edstr) {
    int pos = static_cast<int>(std::strlen(edstr));
    int sel = 0;
    int key = 0;  // read in one pass, applied in the next
    int sl = static_cast<int>(std::strlen(header));

    make_window(3, 12, 77, 19, attr::dialog);
    draw_layout(header, str, edstr, sl);
    for (;;) {
        // draw_buttons leaves its own colour set, so the field's is chosen again before a
        // character is echoed.
        textattr(attr::dialog_field);
        unsigned char ch = static_cast<unsigned char>(key & 0xFF);
        if (key == bios_key::right && sel == 0) {
            sel = 1;
        } else if (key == bios_key::left && sel == 1) {
            sel = 0;
        } else if (bios_key::types_character(ch) && pos < max_text) {
            edstr[pos++] = static_cast<char>(ch);
            putch(ch);
        } else if (bios_key::types_character(ch)) {  // at the limit: refused, and said so
            if (refusal_beeps()) putch(7);
        } else if (key == bios_key::backspace && pos > 0) {
            edstr[--pos] = ' ';
            putch(8);
            putch(' ');
            putch(8);
        } else if (key == bios_key::esc) {
            // Makes the result 0 whichever button was chosen.
            sel = 1;
            break;
        }
        draw_buttons(header, sl, sel);
        gotoxy(pos + field_col, 4);
        key = dialog_key(sl, sel);
        if (key == bios_key::enter) break;
    }
    close_window();
    // Typing overwrites the old terminator, so the text is closed here, after a cancel too: the
    // buffer then holds the edits, and only the result tells the caller to ignore them.
    edstr[pos] = '\0';
    return sel == 0 ? 1 : 0;
}

}  // namespace bp

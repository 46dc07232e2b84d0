#include "shell/quick_find.h"

#include "panel/panel.h"
#include "panel/refresh.h"
#include "pc/attributes.h"
#include "pc/console.h"
#include "pc/cp866.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/keys.h"
#include "shell/command_line.h"
#include "shell/movement.h"
#include "shell/state.h"

namespace bp {

namespace {

constexpr int max_typed = 63;
constexpr int field_col = 7;  // where the typed text begins, after "Find: "

// The letter keys by scan code, from 10h (Q) to 32h (M).
constexpr char letter_rows[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";

// The letter of an Alt key; 0 for any other key.
char alt_letter(int key) {
    int scan = (key >> 8) & 0xFF;
    if ((key & 0xFF) != 0 || scan < 0x10 || scan >= 0x10 + static_cast<int>(sizeof letter_rows) - 1) return 0;
    return letter_rows[scan - 0x10];
}

// The text to find, and each of its letters in the other case: read for
// every name of the listing, so the cases are looked up once a key.
struct find_text {
    const char* typed;
    unsigned char other[max_typed];
    int n;
};

bool begins_with(const char* name, const find_text& t) {
    for (int k = 0; k < t.n; ++k) {
        unsigned char a = static_cast<unsigned char>(name[k]);
        if (a != static_cast<unsigned char>(t.typed[k]) && a != t.other[k]) return false;
    }
    return true;
}

// The first of the entries from to last whose name begins with the text:
// as shown, or the host name of an alias (which the machine looks up). A
// piece at a time, so that a match near the start reads no more.
int find_in(int from, int last, const find_text& t) {
    constexpr int piece = 1024;
    for (; from <= last; from += piece) {
        int end = last - from < piece ? last : from + piece - 1;
        int by_host = find_host_name(files, numfile, from, end, t.typed, t.other, t.n);
        if (by_host >= 0) end = by_host - 1;
        for (int i = from; i <= end; ++i)
            if (begins_with(files[i].ff_name, t)) return i;
        if (by_host >= 0) return by_host;
    }
    return -1;
}

// The first entry from `from` on, then from the top, whose name begins
// with the text; -1 when none does.
int find_from(int from, const char* typed, int n) {
    find_text t;
    t.typed = typed;
    t.n = n;
    for (int k = 0; k < n; ++k) t.other[k] = cp866_other_case(static_cast<unsigned char>(typed[k]));
    int i = from < numfile ? find_in(from, numfile - 1, t) : -1;
    return i >= 0 ? i : find_in(0, (from < numfile ? from : numfile) - 1, t);
}

// The cursor bar on the entry found, the panel scrolled as for any move.
void show_cursor(loop_locals& L) {
    L.flag = false;
    post_key_step(L);
    pr_cur_str(attr::cursor_bar, first_file, curfile);
    L.m = curfile;
    put_host_name();
}

void show_field(const char* typed, int n) {
    gotoxy(1, 24);
    textattr(attr::dialog);
    cprintf("Find: %s", typed);
    textattr(attr::command_row);
    clreol();
    gotoxy(field_col + n, 24);
}

// The text grown by c: the cursor goes to the first entry from `from` on
// that begins with it; one that nothing begins with beeps and is not kept.
bool grow(char* typed, int& n, char c, int from) {
    if (n == max_typed) return false;
    typed[n] = c;
    int i = find_from(from, typed, n + 1);
    if (i < 0) {
        typed[n] = '\0';
        return false;
    }
    typed[++n] = '\0';
    curfile = i;
    return true;
}

}  // namespace

bool starts_find(int key) { return key == bios_key::ctrl_s || alt_letter(key) != 0; }

void quick_find(loop_locals& L) {
    char typed[max_typed + 1] = "";
    int n = 0;
    int found[max_typed + 1];  // the cursor each length of the text found, for Backspace
    found[0] = curfile;
    for (int key = L.ch;; key = bioskey(0)) {
        char c = alt_letter(key);
        if (!c && bios_key::types_character(key)) c = static_cast<char>(key & 0xFF);
        bool moved = true;
        if (c) {
            // A first letter looks past the cursor; a longer text keeps the
            // entry found while that still begins with it.
            moved = grow(typed, n, c, n == 0 ? curfile + 1 : curfile);
            if (moved) found[n] = curfile;
        } else if (key == bios_key::ctrl_s) {
            // Again: the next entry the text finds.
            int i = n ? find_from(curfile + 1, typed, n) : curfile;
            if (i >= 0) curfile = found[n] = i;
        } else if (key == bios_key::backspace) {
            if (n > 0) typed[--n] = '\0';
            curfile = found[n];
        } else {
            L.ch = key == bios_key::esc ? 0 : key;
            break;
        }
        if (!moved && refusal_beeps()) putch(7);
        if (numfile != 0) show_cursor(L);
        show_field(typed, n);
    }
    show_command_line(L);
    textattr(attr::panel);
}

}  // namespace bp

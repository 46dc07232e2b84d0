#include "shell/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "panel/refresh.h"
#include "pc/attributes.h"
#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/process.h"
#include "shell/command_ring.h"
#include "shell/keep_place.h"
#include "shell/state.h"
#include "ui/window.h"
#include "pc/keys.h"
#include "pc/texts.h"

namespace bp {

namespace {

constexpr int max_typed = 63;

// Beyond column 80 the echo would wrap onto the key bar; the row then
// shows the end of the text instead.
bool fits_row(int n) { return pos + n <= 80; }

// Edits happen at the end of the text only: the words Ctrl-Enter put there
// that end past limit are reached by the edit and stand for no entry now.
void unbind_past(loop_locals& L, int limit) {
    while (L.num_bound > 0 && L.bound[L.num_bound - 1].start + L.bound[L.num_bound - 1].len > limit) --L.num_bound;
}

void type_char(loop_locals& L) {
    if (L.len_comstr + 1 > max_typed) {
        if (refusal_beeps()) putch(7);
        return;
    }
    // A blank keeps a word apart; anything else typed onto its end joins it.
    if ((L.ch & 0xFF) != ' ') unbind_past(L, L.len_comstr - 1);
    L.comstring[L.len_comstr++] = static_cast<char>(L.ch & 0xFF);
    L.comstring[L.len_comstr] = '\0';
    if (!fits_row(1)) {
        show_command_line(L);
        return;
    }
    putch(L.ch & 0xFF);
    ++pos;
}

void erase_char(loop_locals& L) {
    L.comstring[--L.len_comstr] = '\0';
    unbind_past(L, L.len_comstr);
    if (pos > 80) {
        show_command_line(L);
        return;
    }
    putch(8);
    --pos;
    putch(' ');
    putch(8);
}

// What a command wrote ends above row 24: the screen moves up until the
// cursor's line is row 23 at the lowest.
void end_on_user_screen() {
    int col, row;
    console_cursor(col, row);
    int below = row + 1 - 23;  // rows the cursor's line lies below row 23
    if (below > 0) {  // the console's own scroll: line feeds on the bottom row
        window(1, 1, 80, 25);
        textattr(attr::user_screen);
        gotoxy(1, 25);
        for (int i = 0; i < below; ++i) putch('\n');
    }
    console_set_cursor(col, row - (below > 0 ? below : 0));
}

// The box of an Enter that runs nothing: the entry has gone, changed, is a
// link to nothing or is no program.
void entry_refused(const char* name) {
    text why = errno == EACCES_DOS ? text::not_a_program : errno == ENOPATH_DOS ? text::link_to_nothing : text::file_gone;
    prerr_about(tx(why), name);
}

// A command's output belongs on the user screen: it starts on a fresh line
// below the command line, in place of the key bar, and once it is done
// (end_on_user_screen) the screen moves up until what it wrote stands on
// rows 1 to 23, where the next outer pass takes the user screen from.
void begin_on_user_screen() {
    putch(13);
    putch(10);
    textattr(attr::user_screen);
    clreol();
}

// The command text, with the words that stand for entries.
void run_command(const loop_locals& L) {
    ring_keep(L.comstring);
    give_back_listing();
    begin_on_user_screen();
    if (const char* notice = interpreter_notice()) {
        // Said before anything runs, so that a missing interpreter is never silence.
        cputs(notice);
        putch(13);
        putch(10);
        if (system(nullptr)) system_words(L.comstring, L.bound, L.num_bound);
    } else {
        system_words(L.comstring, L.bound, L.num_bound);
    }
    end_on_user_screen();
}

// The name Ctrl-Enter appends, n characters, stands for its entry wherever
// it goes, glued onto a word or inside typed quotes too: the interpreter
// keeps it one quoted word of its own, so that no name becomes syntax.
void bind_entry_word(loop_locals& L, int n) {
    int at = L.len_comstr;
    unbind_past(L, at - 1);
    if (L.num_bound < max_entry_words) L.bound[L.num_bound++] = {at, n};
}

void clear_command(loop_locals& L) {
    L.comstring[0] = '\0';
    L.len_comstr = 0;
    L.num_bound = 0;
}

// After Enter on an entry: the command text held only blanks, nothing worth
// keeping, and the refresh puts the prompt back with entry 0 as the last cursor.
void reread_listing(loop_locals& L) {
    clear_command(L);
    out_curdir();
    L.m = 0;
}

// Enter on a file: what its name is bound to runs by its host path, or,
// when it has gone, changed or is no program, nothing runs and the box says
// so; an entry that went is then dropped from the listing.
bool run_file_entry(loop_locals& L, const char* listed) {
    char name[13];  // the entry array goes while the program runs
    std::strcpy(name, listed);
    if (entry_program(name) != 0) {
        bool gone = errno == ENOENT_DOS;
        entry_refused(name);
        if (gone) reread_listing(L);
        return false;
    }
    puttext(1, 1, 80, 23, L.bm);
    give_back_listing();
    begin_on_user_screen();
    // Replaced between the check and the run: nothing ran.
    if (run_entry(name) == -1) entry_refused(name);
    end_on_user_screen();
    return true;
}

bool has_command(const loop_locals& L) {
    for (int k = 0; k < L.len_comstr; ++k)
        if (L.comstring[k] != ' ') return true;
    return false;
}

// Enter in the user-screen mode: run, then rebuild the prompt from DOS,
// since the command may have changed the drive or directory.
void run_in_user_screen(loop_locals& L) {
    run_command(L);
    full_path[0] = static_cast<char>('A' + getdisk());
    full_path[1] = '\0';
    std::strcat(full_path, s);
    gotoxy(1, 24);
    getcurdir(0, dirr);
    std::strcat(full_path, dirr);
    cprintf("%s>", full_path);
    L.comstring[0] = '\0';
    pos = static_cast<int>(std::strlen(full_path)) + 2;
    gotoxy(pos, 24);
    clreol();
    L.len_comstr = 0;
    L.num_bound = 0;
}

}  // namespace

void say_on_user_screen(const char* text) {
    putch(13);
    putch(10);
    textattr(attr::user_screen);
    clreol();
    cputs(text);
    putch(13);
    putch(10);
    end_on_user_screen();
}

int command_column() { return pos < 80 ? pos : 80; }

void show_command_line(const loop_locals& L) {
    char line[sizeof full_path + sizeof L.comstring + 1];
    std::snprintf(line, sizeof line, "%s>%s", full_path, L.comstring);
    int len = static_cast<int>(std::strlen(line));
    pos = len + 1;
    textattr(attr::command_row);
    gotoxy(1, 24);
    cputs(len > 79 ? line + len - 79 : line);
    clreol();
    gotoxy(command_column(), 24);
}

void key_typing(loop_locals& L) {
    textattr(attr::command_row);
    if (bios_key::types_character(L.ch)) type_char(L);
    else if (L.ch == bios_key::backspace && L.len_comstr > 0) erase_char(L);
    textattr(attr::panel);
}

void key_esc(loop_locals& L) {
    bool scrolled = pos > 80;
    clear_command(L);
    if (scrolled) {  // the row showed the text's end: the prompt goes back in place
        show_command_line(L);
        return;
    }
    pos = static_cast<int>(std::strlen(full_path)) + 2;
    gotoxy(pos, 24);
    textattr(attr::command_row);
    clreol();
}

void key_ctrl_enter(loop_locals& L) {
    if (numfile == 0) return;
    const char* name = files[curfile].ff_name;
    int n = static_cast<int>(std::strlen(name));
    if (L.len_comstr + n + 1 > max_typed) {
        putch(7);
        return;
    }
    textattr(attr::command_row);
    bind_entry_word(L, n);
    bool echo = fits_row(n + 1);
    std::strcat(L.comstring, name);
    L.j = n + 1;
    if (echo) cputs(name);
    pos += L.j;
    L.len_comstr += L.j;
    L.comstring[L.len_comstr - 1] = ' ';
    L.comstring[L.len_comstr] = '\0';
    if (!echo) show_command_line(L);
    textattr(attr::panel);
}

void key_enter(loop_locals& L) {
    if (has_command(L)) {
        puttext(1, 1, 80, 23, L.bm);
        run_command(L);
        clear_command(L);
        L.quit = true;
        return;
    }
    if (numfile == 0) return;
    ffblk& entry = files[curfile];
    if (entry.ff_attrib & FA_DIREC) {
        if (chdir(entry.ff_name) != 0) {
            // Too deep for a DOS path, no permission, or gone: said, not silence.
            prerr_about(tx(text::cannot_enter_directory), entry.ff_name);
        }
        // Whatever chdir gave: the listing read again drops an entry that went.
        reread_listing(L);
        return;
    }
    if (run_file_entry(L, entry.ff_name)) L.quit = true;
}

void key_ctrl_o(loop_locals& L) {
    puttext(1, 1, 80, 23, L.bm);
    textattr(attr::command_row);
    gotoxy(command_column(), 24);
    for (;;) {
        L.ch = bioskey(0);
        if (L.ch == bios_key::ctrl_o) break;
        if (bios_key::types_character(L.ch)) type_char(L);
        else if (L.ch == bios_key::backspace && L.len_comstr > 0) erase_char(L);
        else if (L.ch == bios_key::enter) run_in_user_screen(L);
        else if (L.ch == bios_key::ctrl_e) key_recall_previous(L);
        else if (L.ch == bios_key::ctrl_x) key_recall_next(L);
    }
    textattr(attr::panel);
    L.quit = true;
}

}  // namespace bp

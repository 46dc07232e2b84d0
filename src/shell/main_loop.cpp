#include "shell/main_loop.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fileops/copyren.h"
#include "fileops/mkdir_delete.h"
#include "memmap/memory_map.h"
#include "panel/dir_reader.h"
#include "panel/panel.h"
#include "panel/refresh.h"
#include "pc/attributes.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/keys.h"
#include "pc/machine.h"
#include "pc/mouse.h"
#include "pc/process.h"
#include "pc/texts.h"
#include "shell/command_line.h"
#include "shell/command_ring.h"
#include "shell/help.h"
#include "shell/keep_place.h"
#include "shell/hidden_entries.h"
#include "shell/marking.h"
#include "shell/mask_marks.h"
#include "shell/movement.h"
#include "shell/panel_mouse.h"
#include "shell/quick_find.h"
#include "shell/state.h"
#include "ui/window.h"
#include "viewer/viewer.h"

namespace bp {

namespace {

void key_help(loop_locals&) { help(); }

// The file commands may add, change or remove entries: the refresh reads the
// directory again, and the cursor goes back to the entry it was on (by name:
// an index of the old listing means nothing after it), or to the one now at
// its place. The refresh writes the bare prompt; the text still held goes
// back after it, so that row 24 shows what Enter would run.
void after_refresh(loop_locals& L, const place& p) {
    show_command_line(L);
    restore_place(p, L);
}

void key_copy(loop_locals& L) {
    if (numfile == 0) return;
    place p = remember_place();
    copyren(0);
    out_curdir();
    after_refresh(L, p);
}

void key_rename(loop_locals& L) {
    if (numfile == 0) return;
    place p = remember_place();
    copyren(1);
    // Renamed in place, the cursor's entry goes by its new name.
    if (renamed_to[0]) std::strcpy(p.name, renamed_to);
    out_curdir();
    after_refresh(L, p);
}

void key_mkdir(loop_locals& L) {
    place p = remember_place();
    mkdirr();
    after_refresh(L, p);
}

void key_delete(loop_locals& L) {
    if (numfile == 0) return;
    place p = remember_place();
    delete1();
    out_curdir();
    after_refresh(L, p);
}

void key_edit(loop_locals& L) {
    if (numfile == 0) return;
    // An editor on the alternate screen gives back the screen it started on:
    // the user screen, not the panel, is what it should leave.
    puttext(1, 1, 80, 23, L.bm);
    if (const char* problem = editor_problem()) {
        // A variable naming a missing program is the user's to fix: said on
        // the user screen, and no other editor is started in its place.
        say_on_user_screen(problem);
    } else {
        char name[13];
        std::strcpy(name, files[curfile].ff_name);
        give_back_listing();
        if (spawnl(0, "edit.exe", "edit.com", name, nullptr) == -1 && errno == ENOENT_DOS) {
            prerr_about(tx(text::file_gone), name);
        }
    }
    L.quit = true;
}

void key_story(loop_locals&) {
    std::strcpy(paths, full_path);
    put_story_path();
}

void key_memory(loop_locals& L) {
    memory();
    L.quit = true;
}

// A directory is no file to look into: the key does nothing there.
void key_file_viewer(loop_locals&) {
    if (numfile == 0 || (files[curfile].ff_attrib & FA_DIREC)) return;
    view_file(files[curfile].ff_name);
}

void key_quit(loop_locals& L) {
    puttext(1, 1, 80, 23, L.bm);
    gotoxy(1, 25);
    textattr(attr::command_row);
    clreol();
    exit(1);
}

// The whole key assignment, by ascending key code.
const key_row key_table[] = {
    {bios_key::esc, key_esc},   {bios_key::ctrl_r, key_reread}, {bios_key::ctrl_o, key_ctrl_o}, {bios_key::ctrl_enter, key_ctrl_enter}, {bios_key::enter, key_enter},
    {bios_key::f1, key_help},  {bios_key::f2, key_copy},   {bios_key::f3, key_rename},     {bios_key::f4, key_mkdir},
    {bios_key::f5, key_delete}, {bios_key::f6, key_edit},  {bios_key::f7, key_story},      {bios_key::f8, key_memory},
    {bios_key::f9, key_view},  {bios_key::f10, key_quit},   {bios_key::home, key_home},       {bios_key::up, key_up},
    {bios_key::pgup, key_pgup},  {bios_key::left, key_left},  {bios_key::right, key_right},  {bios_key::end, key_end},
    {bios_key::down, key_down},  {bios_key::pgdn, key_pgdn},  {bios_key::insert, key_insert},
    {bios_key::shift_f3, key_file_viewer}, {bios_key::alt_f3, key_file_viewer},
    {bios_key::ctrl_e, key_recall_previous}, {bios_key::ctrl_x, key_recall_next},
    {bios_key::keypad_plus, key_mark_mask}, {bios_key::keypad_minus, key_unmark_mask}, {bios_key::keypad_star, key_invert_marks},
    {bios_key::alt_point, key_hidden},
};

void dispatch_key(loop_locals& L) {
    // The key that ends a search acts as usual.
    if (starts_find(L.ch)) quick_find(L);
    if (!L.ch) return;
    for (const key_row& row : key_table)
        if (row.code == static_cast<std::uint16_t>(L.ch)) {
            row.action(L);
            return;
        }
    key_typing(L);
}

void draw_key_bar() {
    gotoxy(1, 25);
    textattr(attr::key_bar);
    clreol();
    for (int k = 1; k <= 10; ++k) {
        // Column 0 for F1 is ignored by gotoxy: the cursor stays at column 1.
        gotoxy(8 * (k - 1), 25);
        textattr(attr::key_number);
        cprintf("%u", k);
        textattr(attr::key_bar);
        cputs(strhelp[k - 1]);
    }
}

// A command, the editor, the user screen and the memory map leave the
// cursor where it was, unless the directory shown is another one now.
void outer_pass(loop_locals& L) {
    place p = place_before_redraw();
    char was_path[sizeof full_path];
    std::strcpy(was_path, full_path);
    window(1, 1, 80, 25);
    gettext(1, 1, 80, 23, L.bm);
    textattr(attr::panel);
    clrscr();
    draw_key_bar();
    textattr(attr::panel);
    out_curdir();
    keep_place_on_redraw(p, was_path);
    L.quit = false;
    // Text typed before the redraw and not yet run survives it.
    show_command_line(L);
}

void key_cycle(loop_locals& L) {
    if (numfile != 0) {
        L.m = curfile;
        pr_cur_str(attr::cursor_bar, first_file, curfile);
    } else {
        textattr(attr::panel);  // what drawing the cursor bar leaves, with no bar to draw
    }
    put_host_name();
    L.flag = false;
    gotoxy(command_column(), 24);
    clear_kb();
    mouse_event ev;
    L.ch = key_or_mouse(ev);
    if (L.ch == bios_key::mouse) L.ch = panel_mouse(L, ev);
    if (L.ch) dispatch_key(L);
    if (L.quit) return;
    post_key_step(L);
}

}  // namespace

// Keys that came while the shell was busy go (type-ahead, key repeat, keys
// pressed while a command ran); keys that came together while it waited,
// and a paste, are the user's and stay.
void clear_kb() { drop_busy_keys(); }

void main() {
    init_shell_state();
    f_dir = 0;  // no entry array yet
    loop_locals L{};
    L.len_comstr = 0;
    std::memset(L.comstring, 0, sizeof L.comstring);
    L.bm = static_cast<unsigned char*>(malloc(4000));
    if (!L.bm) {
        std::fputs("bluepanel: no memory for the user screen\n", stderr);
        exit(2);
    }
    ring_start();
    for (;;) {
        outer_pass(L);
        while (!L.quit) key_cycle(L);
    }
}

}  // namespace bp

#include "shell/main_loop.h"

#include <cstdio>
#include <cstring>

#include "fileops/copyren.h"
#include "fileops/mkdir_delete.h"
#include "memmap/memory_map.h"
#include "panel/dir_reader.h"
#include "panel/panel.h"
#include "panel/refresh.h"
#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/process.h"
#include "shell/command_line.h"
#include "shell/marking.h"
#include "shell/movement.h"
#include "shell/state.h"

namespace bp {

namespace {

void key_help(loop_locals&) { help(); }

// The file commands may add, change or remove entries: the refresh reads the
// directory again, and an index of the old listing means nothing after it.
// The refresh writes the bare prompt; the text still held goes back after
// it, so that row 24 shows what Enter would run.
void after_refresh(loop_locals& L) {
    show_command_line(L);
    L.m = 0;
}

void key_copy(loop_locals& L) {
    if (numfile == 0) return;
    copyren(0);
    out_curdir();
    after_refresh(L);
}

void key_rename(loop_locals& L) {
    if (numfile == 0) return;
    copyren(1);
    out_curdir();
    after_refresh(L);
}

void key_mkdir(loop_locals& L) {
    mkdirr();
    after_refresh(L);
}

void key_delete(loop_locals& L) {
    if (numfile == 0) return;
    delete1();
    out_curdir();
    after_refresh(L);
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
        spawnl(0, "edit.exe", "edit.com", files[curfile].ff_name, nullptr);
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

void key_quit(loop_locals& L) {
    puttext(1, 1, 80, 23, L.bm);
    gotoxy(1, 25);
    textattr(0x0F);
    clreol();
    exit(1);
}

// The whole key assignment, by ascending key code.
const key_row key_table[] = {
    {0x011B, key_esc},   {0x180F, key_ctrl_o}, {0x1C0A, key_ctrl_enter}, {0x1C0D, key_enter},
    {0x3B00, key_help},  {0x3C00, key_copy},   {0x3D00, key_rename},     {0x3E00, key_mkdir},
    {0x3F00, key_delete}, {0x4000, key_edit},  {0x4100, key_story},      {0x4200, key_memory},
    {0x4300, key_view},  {0x4400, key_quit},   {0x4700, key_home},       {0x4800, key_up},
    {0x4B00, key_left},  {0x4D00, key_right},  {0x4F00, key_end},        {0x5000, key_down},
    {0x5200, key_insert},
};

void dispatch_key(loop_locals& L) {
    for (const key_row& row : key_table)
        if (row.code == static_cast<std::uint16_t>(L.ch)) {
            row.action(L);
            return;
        }
    key_typing(L);
}

void draw_key_bar() {
    gotoxy(1, 25);
    textattr(0x20);
    clreol();
    for (int k = 1; k <= 10; ++k) {
        // Column 0 for F1 is ignored by gotoxy: the cursor stays at column 1.
        gotoxy(8 * (k - 1), 25);
        textattr(0x0D);
        cprintf("%u", k);
        textattr(0x20);
        cputs(strhelp[k - 1]);
    }
}

void outer_pass(loop_locals& L) {
    window(1, 1, 80, 25);
    gettext(1, 1, 80, 23, L.bm);
    textattr(0x17);
    clrscr();
    draw_key_bar();
    textattr(0x17);
    out_curdir();
    L.quit = false;
    // Text typed before the redraw and not yet run survives it.
    show_command_line(L);
}

void key_cycle(loop_locals& L) {
    if (numfile != 0) {
        L.m = curfile;
        pr_cur_str(0x2F, first_file, curfile);
    } else {
        textattr(0x17);  // what drawing the cursor bar leaves, with no bar to draw
    }
    L.flag = false;
    gotoxy(command_column(), 24);
    clear_kb();
    L.ch = bioskey(0);
    dispatch_key(L);
    if (L.quit) return;
    post_key_step(L);
}

}  // namespace

// Type-ahead and key repeat go; a paste is one act of the user and stays.
void clear_kb() {
    while (kbhit_typed()) bioskey(0);
}

void help() {}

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
    for (;;) {
        outer_pass(L);
        while (!L.quit) key_cycle(L);
    }
}

}  // namespace bp

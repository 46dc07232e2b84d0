#include "shell/keep_place.h"

#include <cstring>

#include "panel/panel.h"
#include "panel/refresh.h"
#include "pc/attributes.h"
#include "pc/console.h"
#include "shell/command_line.h"
#include "shell/state.h"

namespace bp {

namespace {

char mark_names[max_marks][13];  // the names of the marks remember_marks saw
int num_mark_names;

// DOS names have no case, and the panel changes the case of the entries it
// draws: a name not drawn yet is still as the search gave it.
bool same_name(const char* a, const char* b) {
    auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    for (; *a && fold(*a) == fold(*b); ++a, ++b) {
    }
    return fold(*a) == fold(*b);
}

int index_of(const char* name) {
    for (int i = 0; i < numfile; ++i)
        if (same_name(files[i].ff_name, name)) return i;
    return -1;
}

bool was_marked(const char* name) {
    for (int k = 0; k < num_mark_names; ++k)
        if (same_name(mark_names[k], name)) return true;
    return false;
}

}  // namespace

place remember_place() {
    place p{};
    if (numfile != 0) std::strcpy(p.name, files[curfile].ff_name);
    p.index = curfile;
    p.first = first_file;
    return p;
}

void restore_place(const place& p, loop_locals& L) {
    if (numfile == 0) return;
    int found = p.name[0] ? index_of(p.name) : -1;
    curfile = found >= 0 ? found : p.index < numfile ? p.index : numfile - 1;
    first_file = p.first < curfile ? p.first : curfile;
    last_file = sel_num_file(first_file, mode, numfile);
    // The post-key step scrolls to a cursor below the range and redraws the
    // panel in the current attribute, which the refresh left at the prompt's.
    textattr(attr::panel);
    L.m = curfile;
    L.flag = true;
}

void remember_marks() {
    num_mark_names = num_ins;
    for (int k = 0; k < num_ins; ++k) std::strcpy(mark_names[k], files[ins_file[k]].ff_name);
}

// The listing is walked in order, so the mark list stays ascending.
void restore_marks() {
    num_ins = 0;
    for (int i = 0; i < numfile && num_ins < num_mark_names; ++i)
        if (was_marked(files[i].ff_name)) ins_file[num_ins++] = i;
}

void key_reread(loop_locals& L) {
    place p = remember_place();
    remember_marks();
    out_curdir();
    restore_marks();
    show_command_line(L);
    restore_place(p, L);
}

}  // namespace bp

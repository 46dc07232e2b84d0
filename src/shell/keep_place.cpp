#include "shell/keep_place.h"

#include <cstring>

#include "panel/dir_reader.h"
#include "panel/panel.h"
#include "panel/refresh.h"
#include "pc/attributes.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "shell/command_line.h"
#include "shell/state.h"

namespace bp {

namespace {

// The names of the marks remember_marks saw, on the heap for the moment
// between the two: the DOS image has no room to keep 650 bytes idle.
char (*mark_names)[13];
int num_mark_names;

// DOS names have no case, and the panel changes the case of the entries it
// draws: a name not drawn yet is still as the search gave it.
bool same_name(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char x = *a >= 'a' && *a <= 'z' ? static_cast<char>(*a - 32) : *a;
        char y = *b >= 'a' && *b <= 'z' ? static_cast<char>(*b - 32) : *b;
        if (x != y) return false;
        if (!x) return true;
    }
}

int index_of(const char* name) {
    for (int i = 0; i < numfile; ++i)
        if (same_name(files[i].ff_name, name)) return i;
    return -1;
}

bool is_entry(int i, const place& p) {
    entry_id id;
    return entry_identity(files[i].ff_name, id) && std::memcmp(&id, &p.id, sizeof id) == 0;
}

// By name, where the name is still the entry's; else by what the machine
// knows it by, which follows a rename.
int find_entry(const place& p) {
    int found = index_of(p.name);
    if (!p.known || (found >= 0 && is_entry(found, p))) return found;
    for (found = numfile - 1; found >= 0 && !is_entry(found, p); --found) {
    }
    return found;
}

// The cursor on its entry, or on the one at its index; the range as it was
// where the cursor is still in it, but no page shows less than it can: a
// listing that shrank shows from as far up as a page reaches.
void place_cursor(const place& p) {
    int found = find_entry(p);
    curfile = found >= 0 ? found : p.index < numfile ? p.index : numfile - 1;
    int page = mode == 1 ? page_full : page_brief;
    int first = p.first < numfile - page ? p.first : numfile - page;
    if (first > curfile) first = curfile;
    if (first <= curfile - page) first = curfile - page + 1;
    first_file = first > 0 ? first : 0;
    last_file = sel_num_file(first_file, mode, numfile);
}

bool was_marked(const char* name) {
    for (int k = 0; k < num_mark_names; ++k)
        if (same_name(mark_names[k], name)) return true;
    return false;
}

}  // namespace

place remember_place() {
    place p{};
    if (numfile != 0) {
        std::strcpy(p.name, files[curfile].ff_name);
        p.known = entry_identity(p.name, p.id);
    }
    p.index = curfile;
    p.first = first_file;
    return p;
}

void restore_place(const place& p, loop_locals& L) {
    if (numfile == 0) return;
    place_cursor(p);
    // The post-key step scrolls to a cursor below the range and redraws the
    // panel in the current attribute, which the refresh left at the prompt's.
    textattr(attr::panel);
    L.m = curfile;
    L.flag = true;
}

namespace {
place given_back_at;
bool given_back;
}  // namespace

void give_back_listing() {
    if (!given_back) given_back_at = remember_place();  // a second command on the user screen finds none
    given_back = true;
    if (f_dir) free(files);
    files = nullptr;
    f_dir = 0;
    numfile = curfile = first_file = last_file = num_ins = 0;
}

place place_before_redraw() {
    if (!given_back) return remember_place();
    given_back = false;
    return given_back_at;
}

void keep_place_on_redraw(const place& p, const char* was_path) {
    if (numfile == 0 || !p.name[0] || std::strcmp(was_path, full_path) != 0) return;
    place_cursor(p);
    textattr(attr::panel);
    putdir(first_file, last_file, mode);
}

void remember_marks() {
    mark_names = num_ins ? static_cast<char (*)[13]>(malloc(static_cast<std::size_t>(num_ins) * 13)) : nullptr;
    num_mark_names = mark_names ? num_ins : 0;
    for (int k = 0; k < num_mark_names; ++k) std::strcpy(mark_names[k], files[ins_file[k]].ff_name);
}

// The listing is walked in order, so the mark list stays ascending.
void restore_marks() {
    num_ins = 0;
    for (int i = 0; i < numfile && num_ins < num_mark_names; ++i)
        if (was_marked(files[i].ff_name)) ins_file[num_ins++] = i;
    free(mark_names);
    mark_names = nullptr;
    num_mark_names = 0;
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

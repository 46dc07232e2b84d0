#include "fileops/tree_ops.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fileops/tree_report.h"
#include "fileops/tree_walk.h"
#include "pc/dos.h"
#include "pc/dos_tree.h"
#include "shell/state.h"

namespace bp {

namespace {

// The walk's two paths, grown and cut as it goes down and up: one pair for
// the whole walk keeps the stack small on DOS.
char src_path[64], dst_path[64];
bool moving;

void copy_entry(const tree_entry& e);
void delete_entry(const tree_entry& e);
void walk_entries(bool deleting);

// Copies src_path's entries into dst_path; a directory made for the copy
// gets the source's time and mode, taken before a move empties it. One that
// was there already keeps its own.
void fill_dir(bool made) {
    dir_stamp stamp;
    take_dir_stamp(src_path, stamp);
    walk_entries(false);
    if (made) put_dir_stamp(dst_path, stamp);
}

void count_entries() {
    tree_dir d;
    if (!read_tree_dir(src_path, d)) return;
    for (int i = 0; i < d.count && !tree_cancelled(); ++i) {
        const tree_entry& e = d.list[i];
        int len = path_push(src_path, e.name);
        if (len < 0) continue;
        if ((e.attrib & FA_DIREC) && !is_link(src_path)) {
            ++tree_total.dirs;
            count_entries();
        } else {
            ++tree_total.files;
            tree_total.bytes += e.size;
        }
        path_pop(src_path, len);
    }
    free_tree_dir(d);
}

void file_done(const tree_entry& e) {
    ++tree_done.files;
    tree_done.bytes += e.size;
}

// A refusal of DOS: a taken name is never replaced, anything else failed.
void refused(const tree_entry& e) { tree_skip(errno == EEXIST_DOS ? skip_exists : skip_failed, e.name); }

void copy_link_entry(const tree_entry& e) {
    if (copy_link(src_path, dst_path) != 0) return refused(e);
    if (moving && unlink(src_path) != 0) tree_skip(skip_failed, e.name);
    file_done(e);
}

void copy_file_entry(const tree_entry& e) {
    progress_show(e.name, e.size);
    // A read-only file is kept from deletion, so a move leaves it whole.
    if (moving && (e.attrib & FA_RDONLY)) return tree_skip(skip_read_only, e.name);
    if (tree_copy_file(src_path, dst_path, moving) != copy_done) return refused(e);
    file_done(e);
}

// The source directory goes once it is empty; rmdir refuses any other.
void remove_emptied(const char* name) {
    if (rmdir(src_path) != 0 && !tree_stopped) tree_skip(skip_dir_kept, name);
}

void copy_dir_entry(const tree_entry& e) {
    char name[13];
    // Too deep for DOS to name in the copy: found before anything is made.
    int deep = path_push(dst_path, e.name);
    if (deep < 0) return tree_skip(skip_deep, e.name);
    path_pop(dst_path, deep);
    int made = mkdir_like(src_path, dst_path, name);
    if (made < 0) return refused(e);
    int len = path_push(dst_path, name);
    if (len < 0) return tree_skip(skip_deep, e.name);
    fill_dir(made == 0);
    path_pop(dst_path, len);
    ++tree_done.dirs;
    if (moving) remove_emptied(e.name);
}

// The search shows a link with what it points at; a link to a file is the
// file copy's to tell, those to a directory or to nothing are told here.
void copy_entry(const tree_entry& e) {
    if ((e.attrib & (FA_DIREC | FA_SYSTEM)) && is_link(src_path)) copy_link_entry(e);
    else if (e.attrib & FA_DIREC) copy_dir_entry(e);
    else if (e.attrib & FA_SYSTEM) tree_skip(skip_special, e.name);
    else copy_file_entry(e);
}

// Treats each entry of the directory src_path, read whole first, as the
// walk (copy or delete) does; stops between entries once the user said so.
void walk_entries(bool deleting) {
    tree_dir d;
    if (!read_tree_dir(src_path, d) || !d.whole) tree_skip(skip_failed, last_name(src_path));
    for (int i = 0; i < d.count && !tree_cancelled(); ++i) {
        int len = path_push(src_path, d.list[i].name);
        if (len < 0) {
            tree_skip(skip_deep, d.list[i].name);
            continue;
        }
        if (deleting) delete_entry(d.list[i]);
        else copy_entry(d.list[i]);
        path_pop(src_path, len);
    }
    free_tree_dir(d);
}

// A link goes as itself: what it points at is never looked into (unlink
// removes a link, never what it points at).
void delete_entry(const tree_entry& e) {
    bool link = (e.attrib & (FA_DIREC | FA_RDONLY)) && is_link(src_path);
    if (!link && (e.attrib & FA_DIREC)) {
        walk_entries(true);
        ++tree_done.dirs;
        return remove_emptied(e.name);
    }
    progress_show(e.name, e.size);
    if (!link && (e.attrib & FA_RDONLY)) return tree_skip(skip_read_only, e.name);
    if (unlink(src_path) != 0) return tree_skip(skip_failed, e.name);
    file_done(e);
}

// The directory the copy fills, made unless already there (made says
// which); false when it cannot be made. dir_len is the length of the
// directory it goes into, at the front of target, or -1 for none.
bool make_target(const char* src, const char* dest, int dir_len, char* target, bool& made) {
    if (dir_len < 0) {
        made = true;
        return access(dest, 0) != 0 && mkdir(dest) == 0;
    }
    char name[13];
    path_pop(target, dir_len);
    int r = mkdir_like(src, target, name);
    made = r == 0;
    return r >= 0 && path_push(target, name) >= 0;
}

}  // namespace

bool entry_path(const char* name, char* path) {
    path_copy(path, full_path);
    return path_push(path, name) >= 0;
}

tree_totals count_tree(const char* dir) {
    tree_totals before = tree_total;
    tree_total = tree_totals{};
    path_copy(src_path, dir);
    count_entries();
    tree_totals found = tree_total;
    tree_total = {before.files + found.files, before.dirs + found.dirs, before.bytes + found.bytes};
    return found;
}

tree_start copy_tree(const char* src, const char* dest, bool move) {
    char target[64];
    // dest is looked up once: each look is a change of directory and back.
    bool into = full_dir_path(dest, target);
    int dir_len = into ? path_push(target, last_name(src)) : -1;
    bool named = into ? dir_len >= 0 : full_path_to(dest, target);
    if (!named) return tree_not_made;
    if (lies_inside(target, src)) return tree_into_itself;
    bool made;
    if (!make_target(src, dest, dir_len, target, made)) return tree_not_made;
    path_copy(src_path, src);
    path_copy(dst_path, target);
    moving = move;
    fill_dir(made);
    ++tree_done.dirs;
    if (move) remove_emptied(last_name(src));
    return tree_started;
}

void delete_tree(const char* dir) {
    path_copy(src_path, dir);
    walk_entries(true);
    remove_emptied(last_name(dir));
}

}  // namespace bp

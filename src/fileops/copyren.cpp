#include "fileops/copyren.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fileops/tree_ops.h"
#include "fileops/tree_report.h"
#include "fileops/tree_paths.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/texts.h"
#include "shell/state.h"
#include "ui/edit_string.h"
#include "ui/window.h"

namespace bp {

char renamed_to[13];

namespace {

// A target is a destination directory (63) and a name (12): 128 bytes hold
// it with room.
constexpr int path_size = 128;

bool blank(const char* str) {
    for (; *str; ++str)
        if (*str != ' ') return false;
    return true;
}

// The file an entry becomes: into a destination directory under its own
// name, otherwise the destination itself.
void destination_of(const char* str, const char* fs, char* dest) {
    int len = static_cast<int>(std::strlen(str));
    if (!is_directory(str)) {
        std::snprintf(dest, path_size, "%s", str);
        return;
    }
    bool ends = len > 0 && (str[len - 1] == '\\' || str[len - 1] == '/' || str[len - 1] == ':');
    std::snprintf(dest, path_size, "%s%s%s", str, ends ? "" : "\\", fs);
}

// The cursor entry renamed, not moved into a directory; a name with a path
// in it names no entry here, and the cursor then goes by its place.
void note_renamed(const ffblk& entry, const char* str, const char* dest) {
    if (&entry == &files[curfile] && std::strcmp(str, dest) == 0 && std::strlen(str) < sizeof renamed_to)
        std::strcpy(renamed_to, str);
}

// The directory the entries are in, as the destination of a move: the
// names in the panel are its own (in the panel's case), so nothing is to
// be renamed, and the box says so.
bool own_place(const char* str) {
    char full[64];
    return full_dir_path(str, full) && lies_inside(full, full_path) && lies_inside(full_path, full);
}

bool same_path(const char* a, const char* b) {
    char fa[64], fb[64];
    return full_path_to(a, fa) && full_path_to(b, fb) && lies_inside(fa, fb) && lies_inside(fb, fa);
}

// A file's refusal says why where it can: no destination given, or another
// entry there already (nothing is ever replaced), else the action's words.
void refuse(const char* refused, const char* fs, const char* str, const char* dest) {
    if (blank(str)) refused = tx(text::no_destination);
    else if (access(dest, 0) == 0 && !same_path(dest, fs)) refused = tx(text::destination_exists);
    prerr_about(refused, fs);
}

copy_result copy_or_move(int m, const char* fs, const char* str) {
    return m == 1 ? move_file(fs, str) : copy_file(fs, str);
}

// A directory is copied as a whole tree; moved by a rename within a drive
// (DOS renames a directory only there) and as a tree across drives.
void treat_dir(int m, const ffblk& entry, const char* str) {
    const char* fs = entry.ff_name;
    const char* refused = tx(m == 1 ? text::cannot_rename_directory : text::cannot_copy_directory);
    char src[64], dest[path_size], full[64];
    if (std::strcmp(fs, "..") == 0) return prerr_about(refused, fs);
    if (blank(str)) return refuse(refused, fs, str, str);
    // A name DOS cannot give in full is never walked: the walk would start elsewhere.
    if (!entry_path(fs, src)) return prerr_about(tx(text::copy_failed), fs);
    destination_of(str, fs, dest);
    if (m == 1 && own_place(str)) return prerr_about(refused, fs);
    if (full_path_to(dest, full) && lies_inside(full, src)) return prerr_about(tx(text::copy_into_itself), fs);
    // Within a drive a rename; where the drive cannot rename it there (DOS
    // moves no directory to another parent, a host drive may span two file
    // systems) and the name is free, the tree is moved as across drives.
    if (m == 1 && drive_named(str) == getdisk()) {
        if (rename(fs, dest) == 0) return note_renamed(entry, str, dest);
        if (errno != EACCES_DOS || access(dest, 0) == 0) return prerr_about(refused, fs);
    }
    progress_open(m == 1 ? text::tree_moving : text::tree_copying);
    tree_totals found = count_tree(src);
    // A move that removes read-only files asks first; anything but 'y' keeps
    // them. The question is a window of its own, not one over the progress:
    // windows put back what they covered one at a time.
    bool read_only_too = false;
    if (m == 1 && found.read_only > 0 && !tree_stopped) {
        progress_close();
        read_only_too = ask_read_only(found.read_only, true);
        progress_open(text::tree_moving);
    }
    // Esc while counting: nothing is begun.
    tree_start started = tree_stopped ? tree_started : copy_tree(src, str, m == 1, read_only_too);
    progress_close();
    if (started == tree_into_itself) prerr_about(tx(text::copy_into_itself), fs);
    else if (started != tree_started) prerr_about(tx(text::copy_failed), fs);
}

void treat_entry(int m, const ffblk& entry, const char* str) {
    const char* fs = entry.ff_name;
    const char* refused = tx(m == 1 ? text::cannot_rename_file : text::cannot_copy_file);
    // A pipe, socket or device is no file to copy: refused before anything
    // can block or make an empty file.
    char dest[path_size];
    destination_of(str, fs, dest);
    if (blank(str)) return refuse(refused, fs, str, str);
    if (entry.ff_attrib & FA_SYSTEM) return prerr_about(refused, fs);
    if (m == 1 && own_place(str)) return prerr_about(refused, fs);
    if (m == 1) {
        if (rename(fs, dest) == 0) return note_renamed(entry, str, dest);
        if (errno != ENOTSAM_DOS) return refuse(refused, fs, str, dest);
        // Its source could not be removed: said before anything is copied.
        if (entry.ff_attrib & FA_RDONLY) return prerr(tx(text::skipped_read_only));
    }
    switch (copy_or_move(m, fs, str)) {
    case copy_done: break;
    case copy_not_made: prerr_about(tx(text::copy_failed), fs); break;
    case copy_no_interpreter: prerr(tx(text::no_interpreter)); break;
    default: refuse(refused, fs, str, dest); break;
    }
}

}  // namespace

void copyren(int m) {
    char str[64], name[64];
    renamed_to[0] = '\0';
    std::strcpy(name, m == 0 ? "Copy " : "Rename ");
    std::strcpy(str, paths);
    if (num_ins == 0) {
        std::strcat(name, files[curfile].ff_name);
    } else {
        itoa(num_ins, name + std::strlen(name), 10);
        std::strcat(name, num_ins == 1 ? " file" : " files");
    }
    std::strcat(name, " to");
    if (edit_string(m == 0 ? " Copy file(s) " : " Rename file(s) ", name, str) == 0) {
        num_ins = 0;
        return;
    }
    if (num_ins == 0) {
        ins_file[0] = curfile;
        num_ins = 1;
    }
    tree_begin();
    for (int i = 0; i < num_ins && !tree_stopped; ++i) {
        const ffblk& entry = files[ins_file[i]];
        if (entry.ff_attrib & FA_DIREC) treat_dir(m, entry, str);
        else treat_entry(m, entry, str);
    }
    num_ins = 0;
    tree_summary();
}

}  // namespace bp

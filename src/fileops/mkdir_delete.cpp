#include "fileops/mkdir_delete.h"

#include <cstdio>
#include <cstring>

#include "fileops/tree_ops.h"
#include "fileops/tree_report.h"
#include "panel/refresh.h"
#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/texts.h"
#include "shell/state.h"
#include "ui/edit_string.h"
#include "ui/window.h"

namespace bp {

namespace {

constexpr int prompt_room = 66;  // window columns 6 to 71, inside the frame

// A directory that is not empty goes as a tree after a second question
// that says how much goes with it; ".." never does.
void delete_dir(const ffblk& f) {
    if (rmdir(f.ff_name) == 0) return;
    char dir[64];
    tree_totals found{};
    if (entry_path(f.ff_name, dir) && std::strcmp(f.ff_name, "..") != 0) {
        progress_open(text::tree_deleting);
        found = count_tree(dir);
        progress_close();
    }
    if (tree_stopped) return;  // Esc while counting
    // Empty, yet not removed: DOS refuses it for its own reasons.
    if (found.files == 0 && found.dirs == 0) {
        prerr(tx(text::cannot_remove_directory));
        return;
    }
    if (!ask_delete_tree(f.ff_name, found)) return;
    // Read-only files go only when the user says so; the rest goes anyway.
    bool read_only_too = found.read_only > 0 && ask_read_only(found.read_only, false);
    progress_open(text::tree_deleting);
    delete_tree(dir, read_only_too);
    progress_close();
}

void delete_entry(const ffblk& f) {
    if (f.ff_attrib & FA_DIREC) {
        delete_dir(f);
    } else if (unlink(f.ff_name) != 0) {
        prerr(tx((f.ff_attrib & FA_RDONLY) ? text::skipped_read_only : text::cannot_delete_file));
    }
}

}  // namespace

void mkdirr() {
    char s[64] = "";
    // Room for the label and any current path; a path too long for the
    // dialog's row is shown shortened.
    char str[sizeof "Make directory in " + sizeof full_path];
    const char* label = "Make directory in ";
    char shown[64];
    shorten_path(full_path, prompt_room - static_cast<int>(std::strlen(label)), shown, sizeof shown);
    std::snprintf(str, sizeof str, "%s%s", label, shown);
    if (edit_string(" Make directory ", str, s) == 1 && mkdir(s) != 0)
        prerr(tx(text::cannot_make_directory));
    out_curdir();
}

void delete1() {
    out_str("Delete file(s)? (Y/N)");
    bool yes = yes_or_no();
    close_window();
    if (!yes) return;
    tree_begin();
    if (num_ins == 0) delete_entry(files[curfile]);
    for (int i = 0; i < num_ins && !tree_stopped; ++i) delete_entry(files[ins_file[i]]);
    tree_summary();
}

}  // namespace bp

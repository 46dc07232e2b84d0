#include "fileops/tree_ops.h"

#include "fileops/tree_report.h"
#include "fileops/tree_walk.h"
#include "pc/dos_tree.h"
#include "shell/state.h"

namespace bp {

bool entry_path(const char* name, char* path) {
    path_copy(path, full_path);
    return path_push(path, name) >= 0;
}

tree_totals count_tree(const char* dir) {
    tree_totals before = tree_total;
    walk_count(dir, tree_reports);
    return {tree_total.files - before.files, tree_total.dirs - before.dirs, 0, 0};
}

tree_start copy_tree(const char* src, const char* dest, bool move, bool read_only_too) {
    char target[64];
    bool into = full_dir_path(dest, target);
    if (!into && !full_path_to(dest, target)) return tree_not_made;
    // The directory that will hold the copy, as DOS names it; the machine
    // compares what the directories are too.
    char holder[64];
    path_copy(holder, target);
    if (!into) {
        int cut = static_cast<int>(last_name(holder) - holder);
        path_pop(holder, cut > 3 ? cut - 1 : cut);
    }
    if (lies_inside(holder, src)) return tree_into_itself;
    return walk_copy(src, target, into, {move, read_only_too}, tree_reports);
}

void delete_tree(const char* dir, bool read_only_too) { walk_delete(dir, {false, read_only_too}, tree_reports); }

}  // namespace bp

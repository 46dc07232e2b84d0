/*
 * Turns entry names and destinations into full DOS paths and hands them to the machine's walk,
 * which reports through the shared tree_reports.
 */
#include "fileops/tree_ops.h"

#include "fileops/tree_report.h"
#include "fileops/tree_paths.h"
#include "pc/dos_tree.h"
#include "shell/state.h"

namespace bp {

bool entry_path(const char* name, char* path) {
    path_copy(path, full_path);
    return path_push(path, name) >= 0;
}

tree_totals count_tree(const char* dir) {
    // The walk adds to running totals, so this directory's share is the difference: 10 files
    // before and 14 after give 4. The third field, bytes, stays 0.
    tree_totals before = tree_total;
    walk_count(dir, tree_reports);
    return {tree_total.files - before.files, tree_total.dirs - before.dirs, 0,
            tree_total.read_only - before.read_only};
}

tree_start copy_tree(const char* src, const char* dest, bool move, bool read_only_too) {
    char target[64];
    bool into = full_dir_path(dest, target);
    if (!into && !full_path_to(dest, target)) return tree_not_made;
    // Into itself by DOS path is refused before (copyren); the machine
    // compares what the directories are.
    return walk_copy(src, target, into, {move, read_only_too}, tree_reports);
}

void delete_tree(const char* dir, bool read_only_too) { walk_delete(dir, {false, read_only_too}, tree_reports); }

}  // namespace bp

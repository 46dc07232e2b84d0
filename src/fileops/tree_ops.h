// Whole directories: counted, copied or moved to another directory, and
// removed, depth first, by the machine's walk (pc/dos_tree.h). Nothing is
// ever replaced: an entry whose name the destination holds is skipped; a
// move removes a file only once its copy is whole and a directory only once
// it is empty. What is skipped is counted (tree_report.h) for the summary.
#pragma once
#include "fileops/tree_report.h"

namespace bp {

// Full DOS path of an entry of the current directory (64 bytes); false
// when DOS's 63 characters cannot hold it (path is then no such entry's:
// nothing may be done with it).
bool entry_path(const char* name, char* path);

// The files, directories and read-only files below dir (its bytes are not
// told), added to tree_total, bytes too.
tree_totals count_tree(const char* dir);

// Copies (move: moves) the directory of the full path src into the
// directory dest under its own name, or, where dest is no directory, to the
// new directory dest. A directory of that name already there is filled.
// Nothing starts when the target cannot be made or lies inside src.
// Read-only files of a move go too when read_only_too is set.
tree_start copy_tree(const char* src, const char* dest, bool move, bool read_only_too = false);

// Removes everything below dir, then dir itself; read-only files too when
// read_only_too is set, else they stay.
void delete_tree(const char* dir, bool read_only_too = false);

}  // namespace bp

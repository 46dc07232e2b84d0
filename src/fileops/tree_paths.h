// The DOS paths a walk over a directory tree starts from and goes to, of
// at most 63 characters; below them it goes by the directories it holds
// (pc/dos_tree.h).
#pragma once
#include "pc/dos_path.h"

namespace bp {

// The drive a path names, 0 for A:; the current drive when it names none.
int drive_named(const char* path);

// The full DOS path ("X:\DIR", 64 bytes) of the directory path names, as
// the machine names it; false when path is no directory. The drive's current
// directory is put back at once.
bool full_dir_path(const char* path, char* full);
bool is_directory(const char* path);

// The full DOS path that path will name: an existing directory's own, else
// its directory's followed by its last part as given; false when even that
// directory is not there.
bool full_path_to(const char* path, char* full);

// Whether the full path inner is the directory outer or lies below it.
bool lies_inside(const char* inner, const char* outer);

}  // namespace bp

// The points of a tree's file copies that a test may watch: another
// program's file made at an exact step of a walk.
#pragma once
#include "host/files/file_copy.h"

namespace bp {

// Watches every file copy of a walk from now on; null for none.
void set_tree_copy_watch(copy_watch* watch);

// A search starts: the directories a walk held open are let go.
void drop_walk_dirs();

}  // namespace bp

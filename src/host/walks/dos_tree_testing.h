// The steps of a walk a watcher is told of: each file copy's points, each
// entry about to be removed and each directory about to be entered.
#pragma once
#include <functional>

#include "host/files/file_copy.h"

namespace bp {

// Watches every file copy of a walk from now on; null for none.
void set_tree_copy_watch(copy_watch* watch);

// Called with the host name of each entry just before the walk removes it,
// and of each directory just before the walk enters it; empty for none.
void set_tree_step_hook(std::function<void(const char* what, const std::string& host)> hook);

}  // namespace bp

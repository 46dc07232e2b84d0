// COPY and MOVE of the interpreter: one file, to a new file or into a
// directory; neither ever replaces an existing file.
#pragma once
#include <string>
#include <vector>

#include "host/files/copy_statuses.h"

namespace bp::command {

// words[0] is the verb; words[1] the source, words[2] the destination, as
// typed (UTF-8). Return one of the statuses and say what happened.
int do_copy(const std::vector<std::string>& words);
int do_move(const std::vector<std::string>& words);

}  // namespace bp::command

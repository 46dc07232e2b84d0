// COPY of the interpreter: one file, to a file or into a directory.
#pragma once
#include <string>
#include <vector>

namespace bp::command {

// words[0] is the verb; words[1] the source, words[2] the destination, as
// typed (UTF-8). Returns the exit status and says what happened.
int do_copy(const std::vector<std::string>& words);

}  // namespace bp::command

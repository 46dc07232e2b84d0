// COPY and MOVE of the interpreter: one file, to a new file or into a
// directory; neither ever replaces an existing file.
#pragma once
#include <string>
#include <vector>

namespace bp::command {

// Their exit statuses, which tell the shell which box to show.
constexpr int copy_status_done = 0;
constexpr int copy_status_failed = 1;       // nothing done: exists, disk full, no source, ...
constexpr int copy_status_source_kept = 2;  // a move copied, but its source stays
constexpr int copy_status_not_made = 3;     // nothing done: the destination cannot be
                                            // made (no such or no writable directory, bad name)

// words[0] is the verb; words[1] the source, words[2] the destination, as
// typed (UTF-8). Return one of the statuses and say what happened.
int do_copy(const std::vector<std::string>& words);
int do_move(const std::vector<std::string>& words);

}  // namespace bp::command

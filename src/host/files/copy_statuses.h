// The exit statuses of the interpreter's COPY and MOVE, which tell the
// shell's copy service which box to show: the protocol between the two
// programs, so it belongs to neither.
#pragma once

namespace bp::command {

constexpr int copy_status_done = 0;
constexpr int copy_status_failed = 1;       // nothing done: exists, disk full, no source, ...
constexpr int copy_status_source_kept = 2;  // a move copied, but its source stays
constexpr int copy_status_not_made = 3;     // nothing done: the destination cannot be
                                            // made (no such or no writable directory, bad name)

}  // namespace bp::command

// The steps of a copy that a move shares: it keeps the source open from the
// copy to the check that it is still the same file.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "host/files/file_copy.h"

namespace bp {

// The regular file src (relative to the directory at) opened for reading,
// with its stat; -1 with a message (and errno) for anything else. flags:
// more open flags, e.g. O_NOFOLLOW.
int open_source(const std::string& src, struct stat& st, std::string& error, int flags = 0, int at = AT_FDCWD);

// Writes the open regular file from (described by st) to the new dest.
bool copy_open_file(int from, const struct stat& st, const std::string& dest, std::string& error,
                    const copy_options& options);

// The same into the directory dir, held open as dir_fd, under name.
bool copy_open_file_at(int from, const struct stat& st, int dir_fd, const std::string& dir, const std::string& name,
                       std::string& error, const copy_options& options);

// Copies the symbolic link leaf (one step from the directory at; ls its
// lstat) to dest (one step from the directory into) as a link to the same
// target, with its time; never replaces anything. What it points at is
// never read. False with a message, errno telling why.
bool copy_link_at(int at, const std::string& leaf, const struct stat& ls, int into, const std::string& dest,
                  std::string& error);

// Whether a file's stat still shows the state of before: same entry, size,
// modification and change time (a write, a truncation, a touch, a chmod).
bool same_state(const struct stat& before, const struct stat& now);

// The directory part of a host path ("." for a bare name).
std::string dir_of(const std::string& path);

// Tells the watch of the copy steps (file_copy_testing.h), if there is one.
void step_before_link();
void step_before_source_check();

}  // namespace bp

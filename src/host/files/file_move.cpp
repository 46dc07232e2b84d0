#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/files/copy_source.h"
#include "host/files/file_copy.h"
#include "host/dos/command_texts.h"

namespace bp {

namespace {

// Across file systems: copy, then remove the source only while it is still
// the file whose state was taken before its first byte was read.
move_outcome copy_then_remove(const std::string& src, const std::string& dest, std::string& error,
                              copy_options options) {
    // Found out before anything is copied, so that a refused move leaves
    // one file, not two.
    if (::access(dir_of(src).c_str(), W_OK) != 0) {
        error = std::strerror(errno);
        return move_outcome::not_copied;
    }
    struct stat st, now;
    int from = open_source(src, st, error);
    if (from < 0) return move_outcome::not_copied;
    options.sync = true;  // the source goes only once the copy is on the disk
    bool ok = copy_open_file(from, st, dest, error, options);
    ::close(from);
    if (!ok) return move_outcome::not_copied;
    if (options.watch) options.watch->before_source_check();
    if (::lstat(src.c_str(), &now) != 0 || !same_state(st, now)) {
        error = ctx(command_text::source_changed_in_move);
        return move_outcome::source_kept;
    }
    if (::unlink(src.c_str()) != 0) {
        error = std::strerror(errno);
        return move_outcome::source_kept;
    }
    return move_outcome::moved;
}

}  // namespace

move_outcome move_host_file(const std::string& src, const std::string& dest, std::string& error,
                            const copy_options& options) {
    if (::renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dest.c_str(), RENAME_NOREPLACE) == 0)
        return move_outcome::moved;
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS) return copy_then_remove(src, dest, error, options);
    error = std::strerror(errno);
    return move_outcome::not_copied;
}

}  // namespace bp

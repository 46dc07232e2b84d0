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

// Found out before anything is copied, so that a refused move leaves one
// file, not two.
bool may_remove(const std::string& src, std::string& error) {
    if (::access(dir_of(src).c_str(), W_OK) == 0) return true;
    error = std::strerror(errno);
    return false;
}

// Across file systems: copy, then remove the source only while it is still
// the file whose state was taken before its first byte was read.
move_outcome copy_then_remove(int from, const struct stat& st, const std::string& src, const std::string& dest,
                              std::string& error, copy_options options) {
    options.sync = true;  // the source goes only once the copy is on the disk
    if (!copy_open_file(from, st, dest, error, options)) return move_outcome::not_copied;
    if (options.watch) options.watch->before_source_check();
    struct stat now;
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

// A rename where one file system holds both; true when that settles the
// move, out telling how. Otherwise the move is a copy, which may go on.
bool settled_by_rename(const std::string& src, const std::string& dest, std::string& error, move_outcome& out) {
    out = move_outcome::moved;
    if (::renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dest.c_str(), RENAME_NOREPLACE) == 0) return true;
    out = move_outcome::not_copied;
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS) {
        error = std::strerror(errno);
        return true;
    }
    return !may_remove(src, error);
}

}  // namespace

move_outcome move_host_file(const std::string& src, const std::string& dest, std::string& error,
                            const copy_options& options) {
    move_outcome r;
    if (settled_by_rename(src, dest, error, r)) return r;
    struct stat st;
    int from = open_source(src, st, error);
    if (from < 0) return move_outcome::not_copied;
    r = copy_then_remove(from, st, src, dest, error, options);
    ::close(from);
    return r;
}

move_outcome move_open_file(int from, const struct stat& st, const std::string& src, const std::string& dest,
                            std::string& error, const copy_options& options) {
    move_outcome r;
    if (settled_by_rename(src, dest, error, r)) return r;
    return copy_then_remove(from, st, src, dest, error, options);
}

}  // namespace bp

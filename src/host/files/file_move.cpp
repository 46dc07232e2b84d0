#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/files/copy_source.h"
#include "host/files/file_copy.h"
#include "host/text/command_texts.h"

namespace bp {

namespace {

// The source's directory, held while the move runs: the source is opened,
// looked at again and removed one step from it, so that a directory on the
// way swapped meanwhile never turns the removal onto another file.
struct source_dir {
    int fd;
    std::string leaf;
    explicit source_dir(const std::string& src)
        : fd(::open(dir_of(src).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
          leaf(name_of(src)) {}
    ~source_dir() {
        if (fd >= 0) ::close(fd);
    }
    source_dir(const source_dir&) = delete;
    source_dir& operator=(const source_dir&) = delete;
};

// Found out before anything is copied, so that a refused move leaves one
// file, not two.
bool may_remove(const source_dir& dir, std::string& error) {
    if (::faccessat(dir.fd, ".", W_OK, 0) == 0) return true;
    error = std::strerror(errno);
    return false;
}

// The source removed once its copy is whole, if it is still what was
// copied (same); else kept, saying why.
move_outcome remove_source(const source_dir& dir, bool same, std::string& error) {
    if (!same) {
        error = ctx(command_text::source_changed_in_move);
        return move_outcome::source_kept;
    }
    if (::unlinkat(dir.fd, dir.leaf.c_str(), 0) != 0) {
        error = std::strerror(errno);
        return move_outcome::source_kept;
    }
    return move_outcome::moved;
}

// Across file systems: copy, then remove the source only while it is still
// the file whose state was taken before its first byte was read.
move_outcome copy_then_remove(int from, const struct stat& st, const source_dir& dir, const std::string& dest,
                              std::string& error, copy_options options) {
    options.sync = true;  // the source goes only once the copy is on the disk
    if (!copy_open_file(from, st, dest, error, options)) return move_outcome::not_copied;
    step_before_source_check();
    struct stat now;
    bool same = ::fstatat(dir.fd, dir.leaf.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && same_state(st, now);
    return remove_source(dir, same, error);
}

// A link across file systems goes as a link: copied, then removed while it
// is still the link that was copied; what it points at stays where it is.
move_outcome move_link(const source_dir& dir, const struct stat& ls, const std::string& dest, std::string& error) {
    if (!copy_link_at(dir.fd, dir.leaf, ls, AT_FDCWD, dest, error)) return move_outcome::not_copied;
    struct stat now;
    bool same = ::fstatat(dir.fd, dir.leaf.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_ino == ls.st_ino &&
                now.st_dev == ls.st_dev;
    return remove_source(dir, same, error);
}

// A rename where one file system holds both; true when that settles the
// move, out telling how. Otherwise the move is a copy, which may go on.
bool settled_by_rename(const source_dir& dir, const std::string& dest, std::string& error, move_outcome& out) {
    out = move_outcome::not_copied;
    if (dir.fd < 0) {
        error = std::strerror(errno);
        return true;
    }
    out = move_outcome::moved;
    if (::renameat2(dir.fd, dir.leaf.c_str(), AT_FDCWD, dest.c_str(), RENAME_NOREPLACE) == 0) return true;
    out = move_outcome::not_copied;
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS) {
        error = std::strerror(errno);
        return true;
    }
    return !may_remove(dir, error);
}

}  // namespace

move_outcome move_host_file(const std::string& src, const std::string& dest, std::string& error,
                            const copy_options& options) {
    source_dir dir(src);
    move_outcome r;
    if (settled_by_rename(dir, dest, error, r)) return r;
    struct stat st;
    if (::fstatat(dir.fd, dir.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        return move_link(dir, st, dest, error);
    int from = open_source(dir.leaf, st, error, O_NOFOLLOW, dir.fd);
    if (from < 0) return move_outcome::not_copied;
    r = copy_then_remove(from, st, dir, dest, error, options);
    ::close(from);
    return r;
}

}  // namespace bp

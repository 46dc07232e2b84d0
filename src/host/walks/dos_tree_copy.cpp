// A walk's copy or move of one file or link, one step from the directories
// it holds: the source opened without following a link and checked to be
// the entry the walk read; the copy made by the single file's own
// never-replacing copy; a moved source removed only while it is still the
// file that was copied.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/dos/dos_host.h"
#include "host/walks/dos_tree_held.h"
#include "host/walks/dos_tree_testing.h"
#include "host/files/copy_source.h"

namespace bp::dosfs {

namespace {

copy_watch* tree_watch;
void (*tree_progress)(std::uint64_t);

// What a walk's file copy reports: its bytes to the progress handler, every
// point to the walk's watch.
struct walk_watch : copy_watch {
    void copied(long long done, long long total) override {
        // A small file is done at once: its line is the walk's own.
        if (tree_progress && total >= (1 << 20)) tree_progress(static_cast<std::uint64_t>(done));
        if (tree_watch) tree_watch->copied(done, total);
    }
    bool cancelled() override { return tree_watch && tree_watch->cancelled(); }
};

struct step_place {
    int from, into;
    const std::string& name;
};

// A failed copy: a name taken meanwhile (by another program, between the
// look and the link) is told apart from any other failure.
copy_result failure(const step_place& p) {
    struct stat st;
    errno = ::fstatat(p.into, p.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? EEXIST_DOS : EACCES_DOS;
    return copy_failed;
}

// The link made anew, with its own time; never replaces. A move whose
// source's removal is put off (later) leaves the source and tells its state.
copy_result copy_link(const step_place& p, const held_entry& h, int move, struct stat* later) {
    struct stat st;
    if (::fstatat(p.from, p.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode) ||
        st.st_dev != h.dev || st.st_ino != h.ino)
        return fail(ECHANGED_DOS), copy_failed;
    std::string error;
    if (!copy_link_at(p.from, p.name, st, p.into, p.name, error))
        return fail(errno == EEXIST ? EEXIST_DOS : EACCES_DOS), copy_failed;
    if (move && later) *later = st;
    else if (move && ::unlinkat(p.from, p.name.c_str(), 0) != 0) return fail(EACCES_DOS), copy_failed;
    return copy_done;
}

// Where one file system holds both, a rename settles a move (done) or
// refuses it (failed); not_made: the move must copy.
copy_result renamed(const step_place& p) {
    if (::renameat2(p.from, p.name.c_str(), p.into, p.name.c_str(), RENAME_NOREPLACE) == 0) return copy_done;
    if (errno == EXDEV) return copy_not_made;
    return fail(errno == EEXIST ? EEXIST_DOS : errno == ENOENT ? ECHANGED_DOS : EACCES_DOS), copy_failed;
}

// The copy's data is on the disk before its source goes (copy_options.sync,
// or, when the removal is put off (later), the batch's one sync); the
// source goes only while it is still the file whose state was taken before
// its first byte was read.
copy_result copy_file_from(const step_place& p, const held_entry& h, int move, struct stat* later) {
    std::string error;
    struct stat st, there;
    int fd = open_source(p.name, st, error, O_NOFOLLOW, p.from);
    if (fd < 0) return fail(errno == ELOOP ? ECHANGED_DOS : EACCES_DOS), copy_failed;
    if (st.st_dev != h.dev || st.st_ino != h.ino) {
        ::close(fd);
        return fail(ECHANGED_DOS), copy_failed;
    }
    // A look first spares a large file's copy made in vain; the link that
    // names the copy refuses a taken name in any case.
    if (st.st_size >= (1 << 20) && ::fstatat(p.into, p.name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
        ::close(fd);
        return fail(EEXIST_DOS), copy_failed;
    }
    walk_watch watch;
    copy_options options;
    options.watch = &watch;
    options.sync = move != 0 && !later;
    // The named temporary, where the file system has no unnamed files, is
    // made through the descriptor too.
    const std::string dir = "/proc/self/fd/" + std::to_string(p.into);
    bool copied = copy_open_file_at(fd, st, p.into, dir, p.name, error, options);
    ::close(fd);
    if (!copied) return failure(p);
    if (!move) return copy_done;
    if (later) {
        *later = st;
        return copy_done;
    }
    step_before_source_check();
    struct stat now;
    if (::fstatat(p.from, p.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !same_state(st, now) ||
        ::unlinkat(p.from, p.name.c_str(), 0) != 0)
        return fail(EACCES_DOS), copy_failed;
    return copy_done;
}

}  // namespace

}  // namespace bp::dosfs

void bp::set_tree_copy_watch(copy_watch* watch) { dosfs::tree_watch = watch; }
void bp::set_tree_progress(void (*handler)(std::uint64_t)) { dosfs::tree_progress = handler; }

namespace bp::dosfs {

// In this process, not through the interpreter: a tree of thousands of files
// cannot start a program for each.
copy_result tree_copy(tree_dir from, const tree_entry& e, tree_dir into, int move, struct stat* later) {
    const held_entry* h = held_entry_of(from, e);
    if (!h || held_fd(into) < 0 || (e.kind != tree_file && e.kind != tree_link)) return fail(EACCES_DOS), copy_failed;
    const step_place p{held_fd(from), held_fd(into), h->host};
    step("copy", h->host);
    if (later) later->st_ino = 0;  // nothing put off unless the move must copy
    // Across file systems a rename can only refuse.
    if (move && held_dev(from) == held_dev(into)) {
        copy_result r = renamed(p);
        if (r != copy_not_made) return r;
    }
    return e.kind == tree_link ? copy_link(p, *h, move, later) : copy_file_from(p, *h, move, later);
}

}  // namespace bp::dosfs

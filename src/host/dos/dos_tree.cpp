// The tree services over host files: links stay links, and what a walk
// makes keeps its source's host name and mode.
#include "pc/dos_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/dos/dos_host.h"
#include "host/dos/dos_names.h"
#include "host/dos/dos_tree_watch.h"
#include "host/files/copy_source.h"
#include "host/files/file_copy.h"
#include "pc/dos.h"

namespace bp {

using namespace dosfs;

namespace {

bool lstat_of(const std::string& path, struct stat& st) { return ::lstat(path.c_str(), &st) == 0; }

bool dir_of(const char* path, std::string& host) {
    resolved r;
    if (!resolve(path, r) || !r.found) return false;
    host = r.host();
    return is_dir(host);
}

// A walk names the same directory for each of its entries: the host
// directory found for a DOS path is held open, and its files are opened,
// made and named one step from it. It is held from the first file to the
// next search (a walk reads each directory before it copies its files, so
// a new walk starts afresh) or to another DOS path: the walk goes on in the
// directory it found even if that is renamed meanwhile, and never acts on
// another that took its path.
struct dir_memo {
    std::string dos, host;
    int fd = -1;
    void drop() {
        if (fd >= 0) ::close(fd);
        *this = {};
    }
};
dir_memo src_memo, dst_memo;

const dir_memo* walk_dir_of(const std::string& dos, dir_memo& m) {
    if (m.fd >= 0 && m.dos == dos) return &m;
    m.drop();
    std::string host;
    if (!dir_of(dos.c_str(), host)) return nullptr;
    int fd = ::open(host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    m = {dos, host, fd};
    return &m;
}

// The host path of an existing entry (links not followed) and its name: a
// name the walk's search handed out is found by its binding. Given id, a
// bound entry is not looked at: the caller compares id with what it opens,
// by name from *at (the directory held, else AT_FDCWD and the host path).
bool source_of(const char* path, std::string& host, std::string& name, name_identity* id = nullptr,
               int* at = nullptr) {
    const char* cut = std::strrchr(path, '\\');
    name_lookup e;
    const dir_memo* m = cut ? walk_dir_of(std::string(path, static_cast<std::size_t>(cut - path)), src_memo) : nullptr;
    if (m && find_bound_entry(m->host, cut + 1, e, !id)) {
        if (!e.found) return false;
        host = host_join(m->host, {e.host});
        name = e.host;
        if (id) *id = e.identity;
        if (at) *at = m->fd;
        return true;
    }
    resolved r;
    if (!resolve(path, r) || !r.found || r.last.empty() || r.stale) return false;
    host = r.host();
    name = r.host_last;
    if (id) *id = {};
    if (at) *at = AT_FDCWD;
    return true;
}

// Whether st is the entry id was bound to (any, when it was not bound).
bool is_entry(const name_identity& id, const struct stat& st) {
    return !id.bound || (st.st_dev == id.dev && st.st_ino == id.ino);
}

// The link from made anew at to, with its own time; never replaces.
int link_like(const std::string& from, const struct stat& st, const std::string& to) {
    std::string target(static_cast<std::size_t>(st.st_size) + 1, '\0');
    ssize_t n = ::readlink(from.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return fail(EACCES_DOS);
    target.resize(static_cast<std::size_t>(n));
    if (::symlink(target.c_str(), to.c_str()) != 0) return fail(errno == EEXIST ? EEXIST_DOS : EACCES_DOS);
    timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, to.c_str(), times, AT_SYMLINK_NOFOLLOW);
    return 0;
}

copy_watch* tree_watch;
void (*tree_progress)(std::uint64_t);

// What a walk's file copy reports: its bytes to the progress handler, every
// point to the test's watch.
struct walk_watch : copy_watch {
    void copied(long long done, long long total) override {
        // A small file is done at once: its line is the walk's own.
        if (tree_progress && total >= (1 << 20)) tree_progress(static_cast<std::uint64_t>(done));
        if (tree_watch) tree_watch->copied(done, total);
    }
    bool cancelled() override { return tree_watch && tree_watch->cancelled(); }
    void before_link() override {
        if (tree_watch) tree_watch->before_link();
    }
    void before_source_check() override {
        if (tree_watch) tree_watch->before_source_check();
    }
};

// A failed copy or move: a name taken meanwhile (by another program, between
// the look and the link) is told apart from any other failure.
copy_result tree_failure(const std::string& to, bool copy_there) {
    errno = copy_there || !host_entry_exists(to) ? EACCES_DOS : EEXIST_DOS;
    return copy_failed;
}

}  // namespace

int is_link(const char* path) {
    std::string host, name;
    struct stat st;
    return source_of(path, host, name) && lstat_of(host, st) && S_ISLNK(st.st_mode);
}

int mkdir_like(const char* src, const char* dest_dir, char* name) {
    std::string from, own, into, dos;
    struct stat st, there;
    if (!source_of(src, from, own) || !dir_of(dest_dir, into) || ::stat(from.c_str(), &st) != 0)
        return fail(ENOPATH_DOS);
    std::string path = host_join(into, {own});
    int made = 0;
    // Writable by the walk until it is filled; put_dir_stamp gives the mode.
    if (::mkdir(path.c_str(), S_IRWXU) != 0) {
        if (errno != EEXIST) return fail(EACCES_DOS);
        if (!lstat_of(path, there) || !S_ISDIR(there.st_mode)) return fail(EEXIST_DOS);
        made = 1;
    }
    auto listing = list_dir(into);
    if (!listing || !dos_name_of(into, *listing, own, dos) || dos.size() > 12) return fail(EACCES_DOS);
    std::memcpy(name, dos.c_str(), dos.size() + 1);
    return made;
}

int name_taken(const char* src, const char* dest_dir) {
    std::string from, own, into;
    struct stat st;
    if (!source_of(src, from, own) || !dir_of(dest_dir, into)) return 0;
    return lstat_of(host_join(into, {own}), st);
}

int copy_link(const char* src, const char* dest_dir) {
    std::string from, own, into;
    struct stat st;
    if (!source_of(src, from, own) || !dir_of(dest_dir, into) || !lstat_of(from, st)) return fail(ENOENT_DOS);
    return link_like(from, st, host_join(into, {own}));
}

void set_tree_copy_watch(copy_watch* watch) { tree_watch = watch; }

void drop_walk_dirs() {
    src_memo.drop();
    dst_memo.drop();
}
void set_tree_progress(void (*handler)(std::uint64_t)) { tree_progress = handler; }

// The link from, bound as id, made anew at to (and gone from from when
// moving).
copy_result copy_link_file(const std::string& from, const name_identity& id, const std::string& to, int move) {
    struct stat st;
    if (!lstat_of(from, st) || !is_entry(id, st)) return fail(ENOENT_DOS), copy_failed;
    if (link_like(from, st, to) != 0) return copy_failed;
    if (move && ::unlink(from.c_str()) != 0) return fail(EACCES_DOS), copy_failed;
    return copy_done;
}

// The move of from (bound as id) to to, from the open fd described by st,
// or by its path when it could not be opened (fd -1).
copy_result moved(const std::string& from, const name_identity& id, const std::string& to, int fd,
                  const struct stat& st, const copy_options& options) {
    std::string error;
    struct stat now;
    if (fd < 0 && (!lstat_of(from, now) || !is_entry(id, now))) return fail(ENOENT_DOS), copy_failed;
    switch (fd < 0 ? move_host_file(from, to, error, options) : move_open_file(fd, st, from, to, error, options)) {
    case move_outcome::moved: return copy_done;
    case move_outcome::source_kept: return tree_failure(to, true);
    default: return tree_failure(to, false);
    }
}

// In this process, not through the interpreter: a tree of thousands of files
// cannot start a program for each. The copy is the single file's own, from
// the source opened once: what is open is checked to be the listed entry,
// so no look before it is needed.
copy_result tree_copy_file(const char* src, const char* dest_dir, int move) {
    std::string from, own, error;
    name_identity id;
    struct stat st, there;
    int src_at = AT_FDCWD;
    const dir_memo* into = nullptr;
    if (!source_of(src, from, own, &id, &src_at) || !(into = walk_dir_of(dest_dir, dst_memo)))
        return fail(ENOENT_DOS), copy_failed;
    std::string to = host_join(into->host, {own});
    int fd = src_at == AT_FDCWD ? open_source(from, st, error, O_NOFOLLOW) : open_source(own, st, error, O_NOFOLLOW, src_at);
    const int not_opened = fd < 0 ? errno : 0;
    // A taken name is never replaced: the link or rename that names the copy
    // refuses it. A look first spares a large file's copy made in vain.
    if ((fd < 0 || st.st_size >= (1 << 20)) && ::fstatat(into->fd, own.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
        if (fd >= 0) ::close(fd);
        return fail(EEXIST_DOS), copy_failed;
    }
    // A link to a file is copied as a link, as any other.
    if (not_opened == ELOOP) return copy_link_file(from, id, to, move);
    walk_watch watch;
    copy_options options;
    options.watch = &watch;
    // One this process may not read still moves by a rename.
    if (fd < 0 && move) return moved(from, id, to, -1, st, options);
    if (fd < 0) return tree_failure(to, false);
    copy_result r = !is_entry(id, st) ? (fail(ENOENT_DOS), copy_failed)
                    : move            ? moved(from, id, to, fd, st, options)
                    : copy_open_file_at(fd, st, into->fd, into->host, own, error, options) ? copy_done
                                                                                          : tree_failure(to, false);
    ::close(fd);
    return r;
}

void take_dir_stamp(const char* dir, dir_stamp& stamp) {
    std::string host;
    struct stat st;
    stamp.taken = dir_of(dir, host) && ::stat(host.c_str(), &st) == 0;
    if (!stamp.taken) return;
    stamp.sec = st.st_mtim.tv_sec;
    stamp.nsec = st.st_mtim.tv_nsec;
    stamp.mode = st.st_mode & 07777;
}

void put_dir_stamp(const char* dir, const dir_stamp& stamp) {
    std::string host;
    if (!stamp.taken || !dir_of(dir, host)) return;
    ::chmod(host.c_str(), stamp.mode);
    timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(stamp.sec), static_cast<long>(stamp.nsec)}};
    ::utimensat(AT_FDCWD, host.c_str(), times, 0);
}

int dir_whole(const char* dir) {
    std::string host;
    if (!dir_of(dir, host)) return 1;
    auto listing = list_dir(host);
    return !listing || listing->complete;
}

}  // namespace bp

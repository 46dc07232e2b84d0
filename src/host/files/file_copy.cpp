#include "host/files/file_copy.h"
#include "host/files/copy_source.h"
#include "host/files/file_copy_testing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/text/command_texts.h"

namespace bp {

namespace {

// The named temporary file being written, for the signal handler.
char pending_temp[4096];

void remove_pending(int sig) {
    if (pending_temp[0]) ::unlink(pending_temp);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

bool failed(std::string& error) {
    error = std::strerror(errno);
    return false;
}

const char temp_prefix[] = ".bpcopy-";

// The exact form of the names open_named_temp makes: the prefix, the
// writer's pid, '-' and the six letters or digits of mkostemp.
bool temp_form(const char* name) {
    if (std::strncmp(name, temp_prefix, sizeof temp_prefix - 1) != 0) return false;
    const char* p = name + sizeof temp_prefix - 1;
    if (*p < '1' || *p > '9') return false;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p++ != '-') return false;
    int n = 0;
    for (; std::isalnum(static_cast<unsigned char>(*p)) && n < 7; ++p) ++n;
    return n == 6 && !*p;
}

// Whether the name at dir still names the open file fd.
bool still_named(int dir, const char* name, int fd) {
    struct stat a, b;
    return ::fstatat(dir, name, &a, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

// A temporary of a copy whose writer is dead: a regular file of this user,
// of the exact form, that nobody holds locked (its writer holds the lock
// until it is done, also from another machine where the file system
// passes locks on). Removed only while this process holds the lock.
void remove_if_dead(int dir, const char* name) {
    auto ours = [](const struct stat& st) { return S_ISREG(st.st_mode) && st.st_uid == ::geteuid(); };
    struct stat st;
    if (!temp_form(name) || ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !ours(st)) return;
    // Open for writing: a lock over NFS needs that.
    int fd = ::openat(dir, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    if (::fstat(fd, &st) == 0 && ours(st) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && still_named(dir, name, fd))
        ::unlinkat(dir, name, 0);
    ::close(fd);
}

// A copy killed outright (SIGKILL, power) leaves its named temporary file;
// the next copy into that directory removes it.
void remove_dead_temps(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) remove_if_dead(::dirfd(d), e->d_name);
    ::closedir(d);
}

// The temporary is locked before it is used; one that a clean-up removed
// before the lock was taken is made again under another name.
int open_named_temp(const std::string& dir) {
    remove_dead_temps(dir);
    std::string name = dir + "/" + temp_prefix + std::to_string(::getpid()) + "-XXXXXX";
    if (name.size() >= sizeof pending_temp) return -1;
    for (int tries = 0; tries < 100; ++tries) {
        std::strcpy(pending_temp, name.c_str());
        int fd = ::mkostemp(pending_temp, O_CLOEXEC);
        if (fd < 0) break;
        // Where the file system has no locks the clean-up cannot take one
        // either, and so never removes it.
        bool locked = ::flock(fd, LOCK_EX) == 0;
        if (!locked || still_named(AT_FDCWD, pending_temp, fd)) return fd;
        ::close(fd);
    }
    pending_temp[0] = '\0';
    return -1;
}

// Where a copy is named: leaf relative to the directory at (the directory
// dir held open), or, with AT_FDCWD, leaf the whole path.
struct copy_place {
    int at;
    const std::string& dir;
    const std::string& leaf;
};

// An unnamed file where the file system allows it: nothing to clean up, even
// after SIGKILL. Nobody can open it by a name, so it is made with the mode
// the copy gets (the umask or a default ACL may still change it).
bool always_named = false;

int open_temp(const copy_place& p, mode_t mode) {
    const std::string& dir = p.dir;
    if (!always_named) {
        int fd = ::openat(p.at, p.at == AT_FDCWD ? dir.c_str() : ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    }
    return open_named_temp(dir);
}

// Chunks grow while the kernel copies them quickly and shrink on a slow
// drive, so that progress and a cancel are seen a few times a second;
// large chunks keep the kernel's copy at its own speed.
std::size_t next_chunk(std::size_t chunk, std::chrono::steady_clock::duration took) {
    const std::size_t least = std::size_t(1) << 20, most = std::size_t(1) << 30;
    if (took < std::chrono::milliseconds(100)) return std::min(chunk * 2, most);
    if (took > std::chrono::milliseconds(300)) return std::max(chunk / 2, least);
    return chunk;
}

// A file whose size its stat tells truthfully is done at that size: the
// stat after the copy catches one that grew. A file of no blocks (a
// pseudo-file, whose stat tells no size) is read to its end.
// The kernel's copy within a file system refused between the devices of
// the last copy (another file system, or a kernel without it): the next
// copy between the same two goes straight to sendfile.
struct devices {
    dev_t from, to;
    bool operator==(const devices&) const = default;
};
devices range_refused{};

bool copy_data(int from, int to, const struct stat& st, dev_t to_dev, copy_watch* watch, long long& done,
               std::string& error) {
    std::size_t chunk = std::size_t(16) << 20;
    const long long total = st.st_size;
    const bool sized = total > 0 && st.st_blocks > 0;
    const devices pair{st.st_dev, to_dev};
    done = 0;
    for (;;) {
        if (sized && done >= total) return true;
        auto start = std::chrono::steady_clock::now();
        ssize_t n = -1;
        errno = EXDEV;
        if (!(to_dev != 0 && pair == range_refused)) n = ::copy_file_range(from, nullptr, to, nullptr, chunk, 0);
        if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
            if (to_dev != 0) range_refused = pair;
            n = ::sendfile(to, from, nullptr, chunk);
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failed(error);
        if (n == 0) return true;
        done += n;
        chunk = next_chunk(chunk, std::chrono::steady_clock::now() - start);
        if (!watch) continue;
        watch->copied(done, total);
        if (watch->cancelled()) {
            error = ctx(command_text::cancelled);
            return false;
        }
    }
}

// Whether the kernel refused this process a link made from a descriptor
// alone (it takes a privilege); then the link goes through /proc.
bool link_by_fd_refused;

// Gives the finished copy its name, only while that name is free. A link
// never replaces, whichever way it is made.
bool place(int fd, const copy_place& p, std::string& error) {
    const char* dest = p.leaf.c_str();
    if (!pending_temp[0]) {
        if (!link_by_fd_refused) {
            if (::linkat(fd, "", p.at, dest, AT_EMPTY_PATH) == 0) return true;
            if (errno != ENOENT && errno != EPERM) return failed(error);
        }
        std::string proc = "/proc/self/fd/" + std::to_string(fd);
        if (::linkat(AT_FDCWD, proc.c_str(), p.at, dest, AT_SYMLINK_FOLLOW) != 0) return failed(error);
        link_by_fd_refused = true;
        return true;
    }
    if (::renameat2(AT_FDCWD, pending_temp, p.at, dest, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return failed(error);
    // No such rename here: a hard link cannot replace either.
    if (::linkat(AT_FDCWD, pending_temp, p.at, dest, 0) != 0) return failed(error);
    ::unlink(pending_temp);
    return true;
}

// Writes the open regular file from (described by st) to its place p.
bool copy_to_place(int from, const struct stat& st, const copy_place& p, std::string& error,
                   const copy_options& o) {
    const mode_t mode = st.st_mode & 0777;
    int to = open_temp(p, mode);
    if (to < 0) return failed(error);
    long long done = 0;
    struct stat end;
    // A change of mode is a write to the disk's journal; a look is not.
    bool looked = ::fstat(to, &end) == 0;
    bool has_mode = !pending_temp[0] && looked && (end.st_mode & 0777) == mode;
    bool ok = copy_data(from, to, st, looked ? end.st_dev : 0, o.watch, done, error);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (ok && ((!has_mode && ::fchmod(to, mode) != 0) || ::futimens(to, times) != 0)) ok = failed(error);
    if (ok && o.sync && ::fdatasync(to) != 0) ok = failed(error);
    // A source written while it was read gives a copy that is neither its
    // old content nor its new one: such a copy gets no name.
    if (ok && (::fstat(from, &end) != 0 || !same_state(st, end) || end.st_size != done)) {
        error = ctx(command_text::source_changed_in_copy);
        ok = false;
    }
    if (ok) step_before_link();
    if (ok) ok = place(to, p, error);
    if (::close(to) != 0 && ok) {
        ok = failed(error);
        ::unlinkat(p.at, p.leaf.c_str(), 0);  // just made by this copy, and not whole
    }
    if (!ok && pending_temp[0]) ::unlink(pending_temp);
    pending_temp[0] = '\0';
    return ok;
}

}  // namespace

bool copy_open_file(int from, const struct stat& st, const std::string& dest, std::string& error,
                    const copy_options& o) {
    return copy_to_place(from, st, {AT_FDCWD, dir_of(dest), dest}, error, o);
}

bool copy_open_file_at(int from, const struct stat& st, int dir_fd, const std::string& dir, const std::string& name,
                       std::string& error, const copy_options& o) {
    return copy_to_place(from, st, {dir_fd, dir, name}, error, o);
}


bool same_host_file(const std::string& a, const std::string& b) {
    struct stat x, y;
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
}

void copy_under_named_temp(bool on) { always_named = on; }

namespace {
copy_steps* step_watch = nullptr;
}  // namespace

copy_steps::copy_steps() { step_watch = this; }
copy_steps::~copy_steps() {
    if (step_watch == this) step_watch = nullptr;
}
void step_before_link() {
    if (step_watch) step_watch->before_link();
}
void step_before_source_check() {
    if (step_watch) step_watch->before_source_check();
}

bool host_entry_exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool is_host_file(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool same_state(const struct stat& a, const struct stat& b) {
    auto same = [](const timespec& x, const timespec& y) { return x.tv_sec == y.tv_sec && x.tv_nsec == y.tv_nsec; };
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && same(a.st_mtim, b.st_mtim) &&
           same(a.st_ctim, b.st_ctim);
}

std::string dir_of(const std::string& path) {
    auto cut = path.rfind('/');
    return cut == 0 ? "/" : cut == std::string::npos ? "." : path.substr(0, cut);
}

std::string name_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

bool may_make_entry_in(const std::string& dir) { return ::access(dir.c_str(), W_OK | X_OK) == 0; }

void install_copy_cleanup() {
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(sig, remove_pending);
    // A file-size limit must fail the write, not kill the copy half-way.
    std::signal(SIGXFSZ, SIG_IGN);
}

// Opens src for copying; a FIFO, device or socket is refused at once
// (O_NONBLOCK keeps a FIFO from waiting for a writer).
int open_source(const std::string& src, struct stat& st, std::string& error, int flags, int at) {
    int from = ::openat(at, src.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | flags);
    if (from < 0) return failed(error), -1;
    bool stated = ::fstat(from, &st) == 0;
    if (!stated || !S_ISREG(st.st_mode)) {
        error = stated ? ctx(command_text::not_a_regular_file) : std::strerror(errno);
        ::close(from);
        errno = EINVAL;  // not a link, for a caller that opened with O_NOFOLLOW
        return -1;
    }
    ::fcntl(from, F_SETFL, 0);
    return from;
}

bool copy_link_at(int at, const std::string& leaf, const struct stat& ls, int into, const std::string& dest,
                  std::string& error) {
    // Room for the target its look gave, and more: a longer one means the
    // link changed since.
    std::string target(std::max<std::size_t>(static_cast<std::size_t>(ls.st_size) + 1, 4096), '\0');
    ssize_t n = ::readlinkat(at, leaf.c_str(), target.data(), target.size());
    if (n < 0) return failed(error);
    if (static_cast<std::size_t>(n) >= target.size()) {
        errno = ENAMETOOLONG;
        return failed(error);
    }
    target.resize(static_cast<std::size_t>(n));
    if (::symlinkat(target.c_str(), into, dest.c_str()) != 0) return failed(error);
    const struct timespec times[2] = {ls.st_atim, ls.st_mtim};
    ::utimensat(into, dest.c_str(), times, AT_SYMLINK_NOFOLLOW);
    return true;
}

// A link is copied as a link, as the walks copy one; a file is opened
// without following a link, so that one put in its place after the look is
// refused, not read.
bool copy_host_file(const std::string& src, const std::string& dest, std::string& error,
                    const copy_options& options) {
    struct stat st;
    if (::lstat(src.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return copy_link_at(AT_FDCWD, src, st, AT_FDCWD, dest, error);
    int from = open_source(src, st, error, O_NOFOLLOW);
    if (from < 0) return false;
    bool ok = copy_open_file(from, st, dest, error, options);
    ::close(from);
    return ok;
}

}  // namespace bp

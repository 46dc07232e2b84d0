// The tree services over host files: links stay links, and what a walk
// makes keeps its source's host name and mode.
#include "pc/dos_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/dos_host.h"
#include "host/dos_names.h"
#include "pc/dos.h"

namespace bp {

using namespace dosfs;

namespace {

// The host path of an existing entry (links not followed) and its name.
bool source_of(const char* path, std::string& host, std::string& name) {
    resolved r;
    if (!resolve(path, r) || !r.found || r.last.empty() || r.stale) return false;
    host = r.host();
    name = r.host_last;
    return true;
}

bool dir_of(const char* path, std::string& host) {
    resolved r;
    if (!resolve(path, r) || !r.found) return false;
    host = r.host();
    return is_dir(host);
}

bool lstat_of(const std::string& path, struct stat& st) { return ::lstat(path.c_str(), &st) == 0; }

}  // namespace

// A path that does not resolve gives 0, the same as an entry that is no link.
int is_link(const char* path) {
    std::string host, name;
    struct stat st;
    return source_of(path, host, name) && lstat_of(host, st) && S_ISLNK(st.st_mode);
}

// Makes a directory in dest_dir under the host name of src and writes its DOS name to name, which
// needs room for 13 bytes: 8, a dot, 3 and the NUL. The result is 0 for a new directory and 1 for
// one that was already there.
int mkdir_like(const char* src, const char* dest_dir, char* name) {
    std::string from, own, into, dos;
    struct stat st, there;
    if (!source_of(src, from, own) || !dir_of(dest_dir, into) || ::stat(from.c_str(), &st) != 0)
        return fail(ENOPATH_DOS);
    std::string path = host_join(into, {own});
    int made = 0;
    // Writable by the walk until it is filled; dir_done_like gives the mode.
    if (::mkdir(path.c_str(), S_IRWXU) != 0) {
        if (errno != EEXIST) return fail(EACCES_DOS);
        // A link to a directory does not pass, since lstat looks at the link: the walk must not
        // fill a directory elsewhere through it.
        if (!lstat_of(path, there) || !S_ISDIR(there.st_mode)) return fail(EEXIST_DOS);
        made = 1;
    }
    // Listed only after mkdir, so that the new directory is among the entries and has its DOS
    // name.
    auto listing = list_dir(into);
    if (!listing || !dos_name_of(into, *listing, own, dos) || dos.size() > 12) return fail(EACCES_DOS);
    std::memcpy(name, dos.c_str(), dos.size() + 1);
    return made;
}

int name_taken(const char* src, const char* dest_dir) {
    std::string from, own, into;
    struct stat st;
    if (!source_of(src, from, own) || !dir_of(dest_dir, into)) return 0;
    // lstat also finds a link whose target is gone; its name is taken all the same.
    return lstat_of(host_join(into, {own}), st);
}

int copy_link(const char* src, const char* dest_dir) {
    std::string from, own, into;
    struct stat st;
    if (!source_of(src, from, own) || !dir_of(dest_dir, into) || !lstat_of(from, st)) return fail(ENOENT_DOS);
    // One byte more than the length lstat told. readlink cuts a longer target without an error, so
    // a full buffer means the link changed meanwhile: for a length of 5 the buffer is 6, and a
    // result of 6 is refused.
    std::string target(static_cast<std::size_t>(st.st_size) + 1, '\0');
    ssize_t n = ::readlink(from.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return fail(EACCES_DOS);
    target.resize(static_cast<std::size_t>(n));
    std::string path = host_join(into, {own});
    // symlink fails on an existing name, so nothing in dest_dir is replaced. The target text is
    // kept as it stands, and a relative one now counts from the new directory.
    if (::symlink(target.c_str(), path.c_str()) != 0) return fail(errno == EEXIST ? EEXIST_DOS : EACCES_DOS);
    timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
    return 0;
}

// To be called once dest is filled: each entry made in it would renew its modification time, and a
// mode without write permission could stop the filling.
void dir_done_like(const char* src, const char* dest) {
    std::string from, to;
    struct stat st;
    if (!dir_of(src, from) || !dir_of(dest, to) || ::stat(from.c_str(), &st) != 0) return;
    ::chmod(to.c_str(), st.st_mode & 07777);
    timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, to.c_str(), times, 0);
}

int dir_whole(const char* dir) {
    std::string host;
    if (!dir_of(dir, host)) return 1;
    auto listing = list_dir(host);
    return !listing || listing->complete;
}

}  // namespace bp

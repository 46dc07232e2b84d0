// The DOS file services over the host's files: make and remove
// directories, delete, rename, look at and open files.
#include "host/drives/dos_drives.h"
#include "pc/dos.h"

#include <fcntl.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "host/names/dos_bindings.h"
#include "host/drives/dos_file.h"
#include "host/dos/dos_host.h"
#include "host/names/dos_names.h"
#include "host/drives/dos_search.h"
#include "host/drives/dos_search_ahead.h"
#include "host/text/cp866_text.h"


namespace bp {

using namespace dosfs;

namespace {

// Stat of what a resolved path names; false when it names nothing.
bool stat_of(const resolved& r, struct stat& st) {
    return r.found && ::stat(r.host().c_str(), &st) == 0;
}

bool read_only(const resolved& r) {
    struct stat st;
    return stat_of(r, st) && (host_attrib(r.host_last, st) & FA_RDONLY);
}

// errno numbers of the host become DOS's; "access denied" covers what DOS
// has no finer word for.
int fail_host(int host_errno) {
    switch (host_errno) {
    case ENOENT: return fail(ENOENT_DOS);
    case ENOTDIR: return fail(ENOPATH_DOS);
    case EXDEV: return fail(EACCES_DOS);  // two file systems under one drive
    default: return fail(EACCES_DOS);
    }
}

}  // namespace

int mkdir(const char* path) {
    resolved r;
    if (!resolve(path, r)) return -1;
    std::string name;
    if (r.found || !new_host_name(r.last, name)) return fail(EACCES_DOS);
    if (::mkdir(r.host().c_str(), 0777) != 0) return fail_host(errno);
    return 0;
}

namespace {

// The directory of a resolved entry, held while the entry is looked at and
// acted on one step from it: no directory on the way swapped meanwhile can
// turn the act onto another file. The entry is checked to be the one the
// search listed for its name (st: its own stat, links not followed).
struct held_parent {
    int fd = -1;
    struct stat st{};
    explicit held_parent(const resolved& r) {
        fd = ::open(host_join(r.drive, r.dir).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || r.last.empty() || !r.found) return;
        bool same = ::fstatat(fd, r.host_last.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                    (!r.identity.bound || (st.st_dev == r.identity.dev && st.st_ino == r.identity.ino));
        if (!same) {
            ::close(fd);
            fd = -1;
        }
    }
    ~held_parent() {
        if (fd >= 0) ::close(fd);
    }
    held_parent(const held_parent&) = delete;
    held_parent& operator=(const held_parent&) = delete;
};

}  // namespace

int rmdir(const char* path) {
    resolved r;
    if (!resolve(path, r)) return -1;
    if (!r.found) return fail(ENOPATH_DOS);
    std::vector<std::string> comps = r.dir;
    if (!r.last.empty()) comps.push_back(r.host_last);
    // Neither a root nor a drive's current directory can go, as on DOS.
    if (r.last.empty() || comps == the_machine().drives[r.drive].cwd) return fail(EACCES_DOS);
    held_parent p(r);
    if (p.fd < 0) return fail(ENOPATH_DOS);
    // A link to a directory shows as a directory; removing it removes the
    // link, never what it points to.
    const char* name = r.host_last.c_str();
    if (S_ISLNK(p.st.st_mode)) return ::unlinkat(p.fd, name, 0) == 0 ? 0 : fail_host(errno);
    if (!S_ISDIR(p.st.st_mode)) return fail(ENOPATH_DOS);
    if (::unlinkat(p.fd, name, AT_REMOVEDIR) != 0) return fail_host(errno == ENOTDIR ? EACCES : errno);
    return 0;
}

int unlink(const char* path) {
    resolved r;
    if (!resolve(path, r)) return -1;
    if (r.last.empty()) return fail(EACCES_DOS);
    if (!r.found) return fail(ENOENT_DOS);
    held_parent p(r);
    if (p.fd < 0) return fail(ENOENT_DOS);
    if (!S_ISLNK(p.st.st_mode) && (S_ISDIR(p.st.st_mode) || (host_attrib(r.host_last, p.st) & FA_RDONLY)))
        return fail(EACCES_DOS);
    if (::unlinkat(p.fd, r.host_last.c_str(), 0) != 0) return fail_host(errno);
    return 0;
}

int rename(const char* oldname, const char* newname) {
    int d_old = drive_of(oldname), d_new = drive_of(newname);
    if (d_old < 0 || d_new < 0) return fail(ENODEV_DOS);
    if (d_old != d_new) return fail(ENOTSAM_DOS);
    resolved from, to;
    if (!resolve(oldname, from)) return -1;
    if (from.last.empty() || !from.found) return fail(ENOENT_DOS);
    if (!resolve(newname, to)) return -1;
    std::string name;
    if (to.last.empty() || !new_name_for(from, to, name)) return fail(EACCES_DOS);
    std::string src = from.host();
    std::string dst = host_join(host_join(to.drive, to.dir), {name});
    // Onto its own place: nothing to rename, and DOS says so.
    if (src == dst) return fail(EACCES_DOS);
    // Never onto another entry, whatever name it was given by.
    bool itself = to.found && to.dir == from.dir && to.host_last == from.host_last;
    if (to.found && !itself) return fail(EACCES_DOS);
    held_parent p(from);
    int into = ::open(host_join(to.drive, to.dir).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    int r = -1;
    if (p.fd < 0 || into < 0) r = fail(ENOENT_DOS);
    else if (::renameat2(p.fd, from.host_last.c_str(), into, name.c_str(), RENAME_NOREPLACE) == 0) r = 0;
    else if (errno != EINVAL && errno != ENOSYS) r = fail_host(errno);
    else if (struct stat st; ::fstatat(into, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) r = fail(EACCES_DOS);
    // No RENAME_NOREPLACE here: the look just before is all there is.
    else r = ::renameat(p.fd, from.host_last.c_str(), into, name.c_str()) == 0 ? 0 : fail_host(errno);
    if (into >= 0) ::close(into);
    return r;
}

int access(const char* path, int mode) {
    resolved r;
    if (!resolve(path, r)) return -1;
    if (!r.found) return fail(ENOENT_DOS);
    if ((mode & 2) && read_only(r)) return fail(EACCES_DOS);
    return 0;
}

FILE* fopen(const char* path, const char* mode) {
    resolved r;
    if (!mode || !resolve(path, r)) return nullptr;
    bool writes = std::strpbrk(mode, "wa+") != nullptr;
    struct stat st;
    if (r.last.empty()) return fail(EACCES_DOS), nullptr;
    if (r.found) {
        if (!stat_of(r, st)) return fail(ENOENT_DOS), nullptr;
        if (S_ISDIR(st.st_mode) || (writes && (host_attrib(r.host_last, st) & FA_RDONLY)))
            return fail(EACCES_DOS), nullptr;
    } else {
        std::string name;
        if (mode[0] == 'r') return fail(ENOENT_DOS), nullptr;
        if (!new_host_name(r.last, name)) return fail(EACCES_DOS), nullptr;
    }
    std::FILE* f = std::fopen(r.host().c_str(), mode);
    if (!f) return fail_host(errno), nullptr;
    return new dos_file{f};
}

int fclose(FILE* f) {
    if (!f) return fail(EINVAL_DOS);
    int rc = std::fclose(f->host);
    delete f;
    return rc == 0 ? 0 : fail(EACCES_DOS);
}

}  // namespace bp

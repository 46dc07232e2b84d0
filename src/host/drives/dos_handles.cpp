// DOS file handles over host descriptors: a file of the listing opened for
// reading, checked to be the entry that was listed, read from any place.
#include "pc/dos_handles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/dos/dos_host.h"
#include "pc/dos.h"

namespace bp {

// A host file of 4 GB and more is looked into everywhere.
static_assert(sizeof(long) >= 8, "a long offset reaches past 4 GB on the host");

namespace {

bool same_entry(const struct stat& st, const dosfs::name_identity& id) {
    return !id.bound || (st.st_dev == id.dev && st.st_ino == id.ino);
}

}  // namespace

int open(const char* path, int access) {
    using namespace dosfs;
    if (access != 0) return fail(EACCES_DOS);
    resolved r;
    if (!resolve(path, r)) return -1;
    if (r.last.empty()) return fail(EACCES_DOS);
    if (!r.found || r.stale) return fail(ENOENT_DOS);
    std::string host = r.host();
    // A listed link is bound to the link itself; what it points to is read.
    // Non-blocking, so that a pipe cannot hang the open; it is refused below.
    int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat st;
    if (fd < 0 && errno == ELOOP) {
        if (::lstat(host.c_str(), &st) != 0 || !same_entry(st, r.identity)) return fail(ENOENT_DOS);
        fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0 && ::fstat(fd, &st) != 0) st.st_mode = 0;
    } else if (fd >= 0 && (::fstat(fd, &st) != 0 || !same_entry(st, r.identity))) {
        ::close(fd);
        return fail(ENOENT_DOS);
    }
    if (fd < 0) return fail(errno == ENOENT ? ENOENT_DOS : EACCES_DOS);
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(EACCES_DOS);
    }
    return fd;
}

int read(int handle, void* buf, unsigned len) {
    for (;;) {
        ssize_t n = ::read(handle, buf, len);
        if (n >= 0) return static_cast<int>(n);
        if (errno != EINTR) return dosfs::fail(EACCES_DOS);
    }
}

long lseek(int handle, long offset, int whence) {
    off_t at = ::lseek(handle, offset, whence == seek_end ? SEEK_END : whence == seek_set ? SEEK_SET : SEEK_CUR);
    return at < 0 ? dosfs::fail(EINVAL_DOS) : static_cast<long>(at);
}

int close(int handle) { return ::close(handle) == 0 ? 0 : dosfs::fail(EINVAL_DOS); }

}  // namespace bp

#include "command/copy_file.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>

namespace bp::command {

namespace {

// The temporary file being written, for the signal handler.
char pending_temp[4096];

void remove_pending(int sig) {
    if (pending_temp[0]) ::unlink(pending_temp);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

std::string dir_of(const std::string& path) {
    auto cut = path.rfind('/');
    return cut == 0 ? "/" : cut == std::string::npos ? "." : path.substr(0, cut);
}

bool write_all(int from, int to, off_t size, std::string& error) {
    off_t done = 0;
    while (done < size) {
        ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, static_cast<size_t>(size - done), 0);
        if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
            n = ::sendfile(to, from, nullptr, static_cast<size_t>(size - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            return false;
        }
        if (n == 0) break;  // the source shrank while it was copied
        done += n;
    }
    return true;
}

// Gives the temporary file the destination's name only while that name is
// free; file systems without such a rename get a link, which never replaces.
int place_new(const char* temp, const std::string& dest) {
    if (::renameat2(AT_FDCWD, temp, AT_FDCWD, dest.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    if (::link(temp, dest.c_str()) != 0) return -1;
    ::unlink(temp);
    return 0;
}

}  // namespace

void install_copy_cleanup() {
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(sig, remove_pending);
    // A file-size limit must fail the write, not kill the copy half-way.
    std::signal(SIGXFSZ, SIG_IGN);
}

bool copy_host_file(const std::string& src, const std::string& dest, std::string& error) {
    int from = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st, old;
    ::fstat(from, &st);
    // A destination that is not there yet must not appear under the copy's
    // feet: then the file goes in place only if the name is still free.
    bool replacing = ::lstat(dest.c_str(), &old) == 0;
    std::string temp = dir_of(dest) + "/.bpcopy.XXXXXX";
    std::strncpy(pending_temp, temp.c_str(), sizeof pending_temp - 1);
    int to = ::mkstemp(pending_temp);
    if (to < 0) {
        error = std::strerror(errno);
        pending_temp[0] = '\0';
        ::close(from);
        return false;
    }
    bool ok = write_all(from, to, st.st_size, error);
    ::fchmod(to, st.st_mode & 0777);
    if (::close(to) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    ::close(from);
    int moved = !ok ? 0 : replacing ? ::rename(pending_temp, dest.c_str()) : place_new(pending_temp, dest);
    if (ok && moved != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    if (!ok) ::unlink(pending_temp);
    pending_temp[0] = '\0';
    return ok;
}

}  // namespace bp::command

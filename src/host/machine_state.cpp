/*
 * Carries the saved DOS state between two processes through an open descriptor. give makes an
 * unnamed file, fills it and names its descriptor in an environment entry; the receiving side
 * turns that entry's value back into a descriptor with inherited_state. take_back loads what the
 * file holds afterwards, so give must have succeeded first.
 */
#include "host/machine_state.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/dos_drives.h"

namespace bp {

namespace {

// Writes at explicit offsets, so the file position, which an inherited descriptor shares, does not
// matter. A short write continues from done, and an interrupted one is repeated.
bool write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The length read so far is also the next offset, so reading starts at byte 0 wherever the other
// process left the file position.
bool read_all(int fd, std::string& text) {
    text.clear();
    char buf[16384];
    for (;;) {
        ssize_t n = ::pread(fd, buf, sizeof buf, static_cast<off_t>(text.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        text.append(buf, static_cast<std::size_t>(n));
    }
}

// A file without a name, that only this process (and the child it is
// handed to) can reach: in memory, or else unnamed in the temporary
// directory.
int unnamed_file(std::string& error) {
    // Both ways of opening set close-on-exec: a program started by exec keeps the descriptor only
    // if that flag is cleared for it.
    int fd = ::memfd_create("bluepanel-state", MFD_CLOEXEC);
    if (fd >= 0) return fd;
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = tmp && *tmp ? tmp : "/tmp";
    fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) error = "cannot make a file for the machine's state in " + dir + ": " + std::strerror(errno);
    return fd;
}

}  // namespace

bool save_machine_state(int fd, std::string& error) {
    // Emptying the file first keeps the tail of a longer earlier state from following a shorter
    // new one.
    if (::ftruncate(fd, 0) == 0 && write_all(fd, dos_state_save())) return true;
    error = std::string("cannot write the machine's state: ") + std::strerror(errno);
    return false;
}

bool load_machine_state(int fd, std::string& error) {
    std::string text;
    if (!read_all(fd, text)) {
        error = std::string("cannot read the machine's state: ") + std::strerror(errno);
        return false;
    }
    if (dos_state_load(text)) return true;
    error = "the machine's state handed over is not one this program reads";
    return false;
}

int inherited_state(const char* value, std::string& error) {
    char* end = nullptr;
    errno = 0;
    long fd = std::strtol(value, &end, 10);
    // strtol would accept leading blanks and a sign, so the first character must be a digit and
    // nothing may follow the number: "7" passes, "+7" and "7x" do not. The upper bound keeps the
    // cast to int exact. value must not be null.
    bool number = *value >= '0' && *value <= '9' && !*end && errno == 0 && fd >= 0 && fd <= 1 << 20;
    // The commands it runs must not get it: they could change the state.
    if (number && ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC) == 0) return static_cast<int>(fd);
    error = std::string(state_variable) + "=" + value + " names no open descriptor";
    return -1;
}

// The descriptor stays open until here, so the object must outlive both the child's start and
// take_back.
state_handover::~state_handover() {
    if (fd_ >= 0) ::close(fd_);
}

bool state_handover::give(std::string& env_entry, std::string& error) {
    fd_ = unnamed_file(error);
    if (fd_ < 0 || !save_machine_state(fd_, error)) return false;
    env_entry = std::string(state_variable) + "=" + std::to_string(fd_);
    return true;
}

bool state_handover::take_back(std::string& error) { return load_machine_state(fd_, error); }

}  // namespace bp

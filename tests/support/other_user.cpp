/*
 * Runs checks under uid 65534 in a forked child and prepares files that this user can get at. The
 * result comes back as the child's exit status, so changes fn makes to memory are lost to the
 * caller. reachable_copy uses the same child to prove that its copy can be read and run.
 */
#include "other_user.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace bp::test {

int as_nobody(const std::function<int()>& fn) {
    // Otherwise the child would inherit unwritten output and print it a second time.
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        // The group goes first, since after setuid the process may no longer change it.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(255);
        int rc = fn();
        std::fflush(nullptr);
        ::_exit(rc & 0xff);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    int rc = WEXITSTATUS(status);
    // 255 is kept for a failed drop of rights, so an fn that returns 255 or -1 also reads as -1.
    return rc == 255 ? -1 : rc;
}

void open_to_all(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::permissions(dir, fs::perms::all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::all, fs::perm_options::add, ec);
}

namespace {

// The directory of reachable copies, made on first use.
struct shared_dir {
    std::string path;
    shared_dir() {
        std::string templ = (std::filesystem::temp_directory_path() / "bp-shared.XXXXXX").string();
        // mkdtemp makes the directory for its owner alone; path stays empty if either call fails.
        if (::mkdtemp(templ.data()) && ::chmod(templ.c_str(), 0755) == 0) path = templ;
    }
    // Runs at normal program exit; the children of as_nobody leave by _exit and so do not delete
    // the directory.
    ~shared_dir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

std::string reachable_copy(const std::string& file, std::string& why) {
    namespace fs = std::filesystem;
    static shared_dir dir;
    if (dir.path.empty()) {
        why = "cannot make a directory in " + fs::temp_directory_path().string();
        return {};
    }
    // Only the file name is kept, so a second file of the same name replaces the first copy.
    std::string copy = dir.path + "/" + fs::path(file).filename().string();
    std::error_code ec;
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing, ec);
    if (ec || ::chmod(copy.c_str(), 0755) != 0) {
        why = "cannot copy " + file + " to " + copy + ": " + ec.message();
        return {};
    }
    if (as_nobody([&] { return ::access(copy.c_str(), R_OK | X_OK) == 0 ? 0 : 1; }) != 0) {
        why = "uid 65534 cannot reach " + copy + ": the temporary directory is not open to it";
        return {};
    }
    return copy;
}

}  // namespace bp::test

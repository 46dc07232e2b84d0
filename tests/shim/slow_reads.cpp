// A slow disk for the tests, preloaded into the shell (LD_PRELOAD): the
// directory named by BP_SLOW_DIR takes BP_SLOW_READDIR seconds for the first
// read of its names after each open, BP_SLOW_STAT seconds for each stat of
// an entry in it (by its path, or one step from the directory held open),
// and BP_SLOW_UNLINK seconds for each removal of one (the same two ways).
// Nothing else is touched.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <time.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace {

template <typename F>
F next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

void pause_for(const char* var) {
    const char* v = std::getenv(var);
    double s = v ? std::atof(v) : 0;
    if (s <= 0) return;
    timespec t{static_cast<time_t>(s), static_cast<long>((s - static_cast<time_t>(s)) * 1e9)};
    while (::nanosleep(&t, &t) != 0) {
    }
}

bool is_slow_dir(const char* path) {
    const char* dir = std::getenv("BP_SLOW_DIR");
    return dir && *dir && path && std::strcmp(path, dir) == 0;
}

bool in_slow_dir(const char* path) {
    const char* dir = std::getenv("BP_SLOW_DIR");
    if (!dir || !*dir || !path) return false;
    std::size_t n = std::strlen(dir);
    return std::strncmp(path, dir, n) == 0 && path[n] == '/' && path[n + 1] && !std::strchr(path + n + 1, '/');
}

// The look at name one step from the directory open as fd is slow too.
bool in_slow_dir_at(int fd, const char* name) {
    if (fd == AT_FDCWD || !name) return in_slow_dir(name);
    if (!*name || std::strchr(name, '/')) return false;
    char dir[4096];
    std::string link = "/proc/self/fd/" + std::to_string(fd);
    ssize_t n = ::readlink(link.c_str(), dir, sizeof dir - 1);
    if (n <= 0) return false;
    dir[n] = '\0';
    return is_slow_dir(dir);
}

// Directories of the slow path still to be read for the first time.
std::mutex lock;
std::set<DIR*> unread;

void first_read(DIR* d) {
    {
        std::lock_guard<std::mutex> held(lock);
        if (!unread.erase(d)) return;
    }
    pause_for("BP_SLOW_READDIR");
}

}  // namespace

extern "C" {

DIR* opendir(const char* path) {
    static auto real = next<DIR* (*)(const char*)>("opendir");
    DIR* d = real(path);
    if (d && is_slow_dir(path)) {
        std::lock_guard<std::mutex> held(lock);
        unread.insert(d);
    }
    return d;
}

int closedir(DIR* d) {
    static auto real = next<int (*)(DIR*)>("closedir");
    {
        std::lock_guard<std::mutex> held(lock);
        unread.erase(d);
    }
    return real(d);
}

dirent* readdir(DIR* d) {
    static auto real = next<dirent* (*)(DIR*)>("readdir");
    first_read(d);
    return real(d);
}

dirent64* readdir64(DIR* d) {
    static auto real = next<dirent64* (*)(DIR*)>("readdir64");
    first_read(d);
    return real(d);
}

int stat(const char* path, struct stat* st) {
    static auto real = next<int (*)(const char*, struct stat*)>("stat");
    if (in_slow_dir(path)) pause_for("BP_SLOW_STAT");
    return real(path, st);
}

int lstat(const char* path, struct stat* st) {
    static auto real = next<int (*)(const char*, struct stat*)>("lstat");
    if (in_slow_dir(path)) pause_for("BP_SLOW_STAT");
    return real(path, st);
}

int fstatat(int fd, const char* path, struct stat* st, int flags) {
    static auto real = next<int (*)(int, const char*, struct stat*, int)>("fstatat");
    if (in_slow_dir_at(fd, path)) pause_for("BP_SLOW_STAT");
    return real(fd, path, st, flags);
}

int fstatat64(int fd, const char* path, struct stat64* st, int flags) {
    static auto real = next<int (*)(int, const char*, struct stat64*, int)>("fstatat64");
    if (in_slow_dir_at(fd, path)) pause_for("BP_SLOW_STAT");
    return real(fd, path, st, flags);
}

int unlink(const char* path) {
    static auto real = next<int (*)(const char*)>("unlink");
    if (in_slow_dir(path)) pause_for("BP_SLOW_UNLINK");
    return real(path);
}

int unlinkat(int fd, const char* path, int flags) {
    static auto real = next<int (*)(int, const char*, int)>("unlinkat");
    if (in_slow_dir_at(fd, path)) pause_for("BP_SLOW_UNLINK");
    return real(fd, path, flags);
}

}  // extern "C"

// Preloaded into the command interpreter by tests: holds the program at its
// first copy_file_range, with the source open and stated but not one byte
// read, until the test lets it go. BP_PAUSE_DIR names where it says
// "paused" and waits for "go".
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

void hold() {
    static bool held = false;
    const char* dir = std::getenv("BP_PAUSE_DIR");
    if (!dir || held) return;
    held = true;
    char path[4096];
    std::snprintf(path, sizeof path, "%s/paused", dir);
    ::close(::open(path, O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    std::snprintf(path, sizeof path, "%s/go", dir);
    while (::access(path, F_OK) != 0) ::usleep(5000);
}

}  // namespace

extern "C" ssize_t copy_file_range(int in, off_t* in_at, int out, off_t* out_at, size_t len, unsigned flags) {
    using real_fn = ssize_t (*)(int, off_t*, int, off_t*, size_t, unsigned);
    static real_fn real = reinterpret_cast<real_fn>(::dlsym(RTLD_NEXT, "copy_file_range"));
    hold();
    return real(in, in_at, out, out_at, len, flags);
}

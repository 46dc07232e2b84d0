// The count of a tree before a walk, on a few threads: the looks at its
// files (one a file, for its size and whether it is read-only) overlap in
// the kernel, so that a tree of ten thousand files is counted in a
// fraction of the time one thread takes. The subdirectories of the first
// level that has several are shared out, each counted whole by one thread.
// Every directory is entered one step from the one that holds it, never
// through a link, as the walks do.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "host/walks/dos_tree_held.h"

namespace bp::dosfs {

namespace {

struct counted {
    long files = 0, dirs = 0, read_only = 0;
    std::uint64_t bytes = 0;
    void add(const counted& o) {
        files += o.files;
        dirs += o.dirs;
        read_only += o.read_only;
        bytes += o.bytes;
    }
};

class tree_counter {
public:
    // The thread that makes it asks stopped between entries; helpers only
    // hear of it.
    explicit tree_counter(bool (*stopped)()) : stopped_(stopped) {}

    // Counts the entries of the directory fd; its subdirectories go to
    // subdirs where given, else are counted whole at once.
    void count_level(int fd, counted& c, std::vector<read_name>* subdirs);
    // Counts the subdirectory n of the directory at whole, with it.
    void count_below(int at, const read_name& n, counted& c);
    // Counts the subdirectories of at on a few threads.
    void share_out(int at, const std::vector<read_name>& subdirs, counted& c);

private:
    bool stop_now() {
        if (std::this_thread::get_id() == asker_ && !stop_ && stopped_()) stop_ = true;
        return stop_;
    }

    bool (*const stopped_)();
    const std::thread::id asker_ = std::this_thread::get_id();
    std::atomic<bool> stop_{false};
};

// A subdirectory, entered while it is still the entry the read saw (by the
// directory's word on its inode); -1 when it cannot be, there set when it
// is there all the same (a look finds it).
int open_sub(int at, const read_name& n, bool& there) {
    step("enter", n.name);
    int sub = ::openat(at, n.name.c_str(), dir_flags);
    struct stat st;
    // One that cannot even be looked at is not counted: a look finds nothing.
    there = sub >= 0 || errno != EACCES || ::fstatat(at, n.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (sub < 0) return -1;
    if (::fstat(sub, &st) == 0 && read_names_opened(at, n.name, n.ino, st)) return sub;
    ::close(sub);
    return -1;
}

void tree_counter::count_below(int at, const read_name& n, counted& c) {
    bool there;
    int sub = open_sub(at, n, there);
    c.dirs += there;
    if (sub < 0) return;
    count_level(sub, c, nullptr);
    ::close(sub);
}

// What the directory says is taken where it says enough (a link, a pipe:
// a file of no size); a regular file is looked at once, for its size and
// mode. A directory it calls a file is not entered: it is the walk that
// decides how to go into one.
void tree_counter::count_level(int fd, counted& c, std::vector<read_name>* subdirs) {
    std::vector<read_name> names;
    if (!read_names(fd, names, false)) return;
    for (read_name& n : names) {
        if (stop_now()) return;
        if (n.type == DT_UNKNOWN) {
            struct stat st;
            if (::fstatat(fd, n.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone, or unseen
            n.type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_LNK;
        }
        if (n.type == DT_DIR) {
            if (subdirs) subdirs->push_back(std::move(n));
            else count_below(fd, n, c);
            continue;
        }
        ++c.files;
        struct stat st;
        if (n.type != DT_REG || ::fstatat(fd, n.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        c.bytes += static_cast<std::uint64_t>(st.st_size);
        c.read_only += !(st.st_mode & S_IWUSR);
    }
}

void tree_counter::share_out(int at, const std::vector<read_name>& subdirs, counted& c) {
    unsigned want = std::min<std::size_t>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u), subdirs.size());
    std::atomic<std::size_t> next{0};
    std::vector<counted> parts(want);
    std::mutex m;
    std::condition_variable cv;
    unsigned running = 0;
    auto work = [&](counted& part) {
        for (std::size_t i; !stop_ && (i = next.fetch_add(1)) < subdirs.size();) count_below(at, subdirs[i], part);
        std::lock_guard<std::mutex> lock(m);
        --running;
        cv.notify_all();
    };
    std::vector<std::thread> threads;
    try {
        for (unsigned i = 0; i < want; ++i) {
            {
                std::lock_guard<std::mutex> lock(m);
                ++running;
            }
            threads.emplace_back(work, std::ref(parts[i]));
        }
    } catch (const std::system_error&) {
        std::lock_guard<std::mutex> lock(m);
        --running;  // the one that did not start
    }
    // This thread asks whether the user stopped it, as often as the
    // shell's own pace allows, until the helpers are done.
    {
        std::unique_lock<std::mutex> lock(m);
        while (running > 0) {
            cv.wait_for(lock, std::chrono::milliseconds(2));
            lock.unlock();
            if (!stop_ && stopped_()) stop_ = true;
            lock.lock();
        }
    }
    for (std::thread& t : threads) t.join();
    for (const counted& p : parts) c.add(p);
    // Without a thread: this one counts them all.
    if (threads.empty())
        for (std::size_t i = 0; i < subdirs.size() && !stop_now(); ++i) count_below(at, subdirs[i], c);
}

}  // namespace

void tree_count(tree_dir dir, tree_totals& total, bool (*stopped)()) {
    int fd = ::fcntl(held_fd(dir), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return;
    // A test that watches the steps sees them in order, from this thread.
    bool alone = step_watched() || std::thread::hardware_concurrency() < 2;
    tree_counter counter(stopped);
    counted c;
    if (alone) {
        counter.count_level(fd, c, nullptr);
    } else {
        // Down a chain of single subdirectories to the first level with several.
        std::vector<read_name> subdirs;
        counter.count_level(fd, c, &subdirs);
        while (subdirs.size() == 1) {
            read_name only = std::move(subdirs.front());
            subdirs.clear();
            bool there;
            int sub = open_sub(fd, only, there);
            c.dirs += there;
            if (sub < 0) break;
            ::close(fd);
            fd = sub;
            counter.count_level(fd, c, &subdirs);
        }
        if (!subdirs.empty()) counter.share_out(fd, subdirs, c);
    }
    ::close(fd);
    total.files += c.files;
    total.dirs += c.dirs;
    total.read_only += c.read_only;
    total.bytes += c.bytes;
}

}  // namespace bp::dosfs

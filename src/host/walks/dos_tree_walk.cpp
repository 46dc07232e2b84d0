// The walks on the host, by the directories they hold (dos_tree_held.h):
// every directory below the cursor entry is entered one step from its
// parent, never through a link, and every entry is read once, acted on one
// step from its directory, and reported through the shell's hooks.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "pc/dos_path.h"

#include "host/walks/dos_tree_held.h"
#include "host/files/copy_source.h"
#include "pc/dos_tree.h"

namespace bp {

using namespace dosfs;

namespace {

const tree_hooks* hooks;
bool stopped;

bool cancelled() { return stopped || (stopped = hooks->stopped()); }
void skip(skip_kind kind, const char* name) { hooks->skip(kind, name); }

bool moving;
bool take_read_only;  // read-only files go too (the user said so)

// A refusal of DOS: a taken name is never replaced, an entry that changed
// under the walk is left alone, anything else failed.
void refused(const tree_entry& e) {
    skip_kind kind = errno == EEXIST_DOS     ? skip_exists
                     : errno == ECHANGED_DOS ? skip_unseen
                                             : skip_failed;
    skip(kind, e.name);
}

void file_done(const tree_entry& e) {
    ++hooks->done->files;
    hooks->done->bytes += e.size;
}

// Read-only files stay where a walk removes files, unless the user said
// they go too.
bool kept_read_only(const tree_entry& e) {
    if (!e.read_only || take_read_only) return false;
    skip(skip_read_only, e.name);
    return true;
}

// The source directory e of dir goes once it is empty; rmdir refuses any other.
void remove_emptied(tree_dir dir, const tree_entry& e) {
    if (tree_rmdir(dir, e) == 0 || stopped) return;
    // Something mounted on it is no "not empty": it failed, for its own reason.
    skip(errno == EBUSY_DOS ? skip_failed : errno == ECHANGED_DOS ? skip_unseen : skip_dir_kept, e.name);
}

// A move onto another file system is made durable by the batch: the
// copies of up to a thousand files are made, one syncfs of each
// destination file system puts them on the disk, and only then are the
// batch's sources removed (each while still the file that was copied),
// and the directories they emptied, in the walk's order.
struct put_off {
    int dir;  // a descriptor of the source's directory, the batch's own
    std::string name;
    struct stat st;  // the source as it was copied
    tree_entry e;
    bool is_dir;
};
std::vector<put_off> batch;
std::vector<int> batch_fds;           // closed once the batch is done
std::map<tree_dir, int> batch_fd_of;  // of each directory while the walk holds it
std::map<dev_t, int> batch_dests;     // one descriptor a destination file system
constexpr std::size_t batch_files = 1000, batch_dirs = 200;

int source_fd(tree_dir d) {
    auto it = batch_fd_of.find(d);
    if (it != batch_fd_of.end()) return it->second;
    int fd = ::fcntl(held_fd(d), F_DUPFD_CLOEXEC, 0);
    if (fd >= 0) batch_fds.push_back(fd);
    return batch_fd_of[d] = fd;
}

bool batch_unsure;  // a destination that could not be told: no sync covers it

void note_destination(tree_dir into) {
    dev_t dev = held_dev(into);
    if (dev == 0) batch_unsure = true;
    if (dev == 0 || batch_dests.count(dev)) return;
    batch_dests[dev] = ::fcntl(held_fd(into), F_DUPFD_CLOEXEC, 0);
}

void remove_put_off(const put_off& p, bool synced) {
    if (p.is_dir) {
        if (::unlinkat(p.dir, p.name.c_str(), AT_REMOVEDIR) == 0 || stopped) return;
        skip(errno == ENOTDIR || errno == ENOENT ? skip_unseen : errno == EBUSY ? skip_failed : skip_dir_kept,
             p.e.name);
        return;
    }
    step_before_source_check();
    struct stat now;
    bool same = synced && ::fstatat(p.dir, p.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && same_state(p.st, now);
    if (same && ::unlinkat(p.dir, p.name.c_str(), 0) == 0) file_done(p.e);
    else skip(skip_failed, p.e.name);
}

// The syncs of the batch's destinations run on a thread of their own (a
// sync of large files takes seconds), while this one tells the user what
// the wait is for; true when all are on the disk.
bool sync_destinations() {
    std::vector<int> fds;
    bool known = !batch_unsure;
    for (auto& [dev, fd] : batch_dests) {
        if (fd >= 0) fds.push_back(fd);
        else known = false;
    }
    std::mutex m;
    std::condition_variable cv;
    bool done = false, synced = true;
    auto sync_all = [&] {
        step("sync", std::string());
        bool all = true;
        for (int fd : fds) all = ::syncfs(fd) == 0 && all;
        std::lock_guard<std::mutex> lock(m);
        synced = all;
        done = true;
        cv.notify_all();
    };
    std::thread syncer;
    try {
        syncer = std::thread(sync_all);
    } catch (const std::system_error&) {
        sync_all();  // no thread: the wait is silent
    }
    const auto began = std::chrono::steady_clock::now();
    {
        std::unique_lock<std::mutex> lock(m);
        while (!cv.wait_for(lock, std::chrono::milliseconds(100), [&] { return done; })) {
            lock.unlock();
            auto took = std::chrono::steady_clock::now() - began;
            hooks->syncing(static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
            lock.lock();
        }
    }
    if (syncer.joinable()) syncer.join();
    for (int fd : fds) ::close(fd);
    return known && synced;
}

// A sync that fails keeps every source of the batch.
void flush_batch() {
    bool synced = batch.empty() || sync_destinations();
    if (batch.empty())
        for (auto& [dev, fd] : batch_dests)
            if (fd >= 0) ::close(fd);
    batch_unsure = false;
    for (const put_off& p : batch) remove_put_off(p, synced);
    for (int fd : batch_fds)
        if (fd >= 0) ::close(fd);
    batch.clear();
    batch_fds.clear();
    batch_fd_of.clear();
    batch_dests.clear();
}

void put_off_removal(tree_dir from, const tree_entry& e, const struct stat& st, bool is_dir) {
    const held_entry* h = held_entry_of(from, e);
    batch.push_back({source_fd(from), h ? h->host : std::string(), st, e, is_dir});
    if (batch.size() >= batch_files || batch_fds.size() >= batch_dirs) flush_batch();
}

// The source directory of a move goes after the sources put off before it.
void remove_moved_dir(tree_dir dir, const tree_entry& e) {
    if (batch.empty()) return remove_emptied(dir, e);
    put_off_removal(dir, e, {}, true);
}

bool copy_entries(tree_dir from, tree_dir into, const char* name);

void copy_file_entry(tree_dir from, const tree_entry& e, tree_dir into, bool& put) {
    hooks->show(e.name, e.size);
    // A read-only file is kept from deletion, so a move leaves it whole.
    if (moving && kept_read_only(e)) return;
    struct stat later{};
    if (tree_copy(from, e, into, moving, moving ? &later : nullptr) != copy_done) return refused(e);
    put = true;
    if (!moving || later.st_ino == 0) return file_done(e);
    note_destination(into);
    put_off_removal(from, e, later, false);
}

// A directory the walk made is filled, then given its source's time and
// mode (taken before a move empties it); one that was there keeps its own.
// One made that got nothing of what its source holds goes again.
void copy_dir_entry(tree_dir from, const tree_entry& e, tree_dir into, bool& put) {
    tree_dir src = tree_hold_in(from, e);
    if (src == tree_none) return refused(e);
    tree_dir dst;
    int made = tree_make_dir(from, e, into, dst);
    if (made < 0) {
        tree_let_go(src);
        return refused(e);
    }
    dir_stamp stamp;
    take_dir_stamp(src, stamp);
    bool filled = copy_entries(src, dst, e.name);
    if (made == 0 && filled) put_dir_stamp(dst, stamp);
    tree_let_go(dst);
    tree_let_go(src);
    if (made == 0 && !filled) return tree_unmake_dir(from, e, into);
    put = true;
    ++hooks->done->dirs;
    if (moving) remove_moved_dir(from, e);
}

// Copies (or moves) every entry of from into into; false when into got
// nothing while from holds something.
bool copy_entries(tree_dir from, tree_dir into, const char* name) {
    tree_list l;
    if (!tree_read(from, l)) {
        skip(skip_failed, name);
        return false;
    }
    bool put = l.count == 0;
    for (int i = 0; i < l.count && !cancelled(); ++i) {
        const tree_entry& e = l.list[i];
        if (e.kind == tree_subdir) copy_dir_entry(from, e, into, put);
        else if (e.kind == tree_file || e.kind == tree_link) copy_file_entry(from, e, into, put);
        else skip(e.kind == tree_special ? skip_special : skip_unseen, e.name);
    }
    tree_free(l);
    batch_fd_of.erase(from);  // its slot may hold another directory next
    return put;
}

// Removes every entry of dir, depth first. A link goes as itself: what it
// points at is never looked into.
void delete_entries(tree_dir dir, const char* name) {
    tree_list l;
    // Where no read-only file is to be kept, no file needs a look.
    if (!tree_read(dir, l, take_read_only || hooks->total->read_only == 0)) return skip(skip_failed, name);
    for (int i = 0; i < l.count && !cancelled(); ++i) {
        const tree_entry& e = l.list[i];
        if (e.kind == tree_unseen) {
            skip(skip_unseen, e.name);
            continue;
        }
        if (e.kind == tree_subdir) {
            tree_dir sub = tree_hold_in(dir, e);
            if (sub == tree_none) {
                refused(e);
                continue;
            }
            delete_entries(sub, e.name);
            tree_let_go(sub);
            ++hooks->done->dirs;
            remove_emptied(dir, e);
            continue;
        }
        hooks->show(e.name, e.size);
        if (kept_read_only(e)) continue;
        if (tree_unlink(dir, e) != 0) refused(e);
        else file_done(e);
    }
    tree_free(l);
}

// Fills the top directory dst of the copy from the cursor directory top of
// parent; false when dst got nothing of what top holds.
bool fill_top(tree_dir parent, const tree_entry& top, tree_dir dst, bool made) {
    tree_dir from = tree_hold_in(parent, top);
    if (from == tree_none) return false;
    dir_stamp stamp;
    take_dir_stamp(from, stamp);
    bool filled = copy_entries(from, dst, top.name);
    if (made && filled) put_dir_stamp(dst, stamp);
    tree_let_go(from);
    return filled;
}

// The copy of the cursor entry top of parent: into the directory target
// under its own name (into: a directory as a whole tree, a link as
// itself), or as the new directory dest.
tree_start copy_top(tree_dir parent, const tree_entry& top, bool into, const char* target) {
    const char* dest = target;
    tree_dir holding = into ? tree_hold(target) : tree_none, dst = tree_none;
    int made = -1;
    if (into && holding != tree_none && top.kind == tree_link) {
        // A link is copied or moved as itself, never gone through.
        if (tree_copy(parent, top, holding, moving) == copy_done) file_done(top);
        else refused(top);
        tree_let_go(holding);
        return tree_started;
    }
    if (holding != tree_none) made = tree_make_dir(parent, top, holding, dst);
    else if (!into && top.kind == tree_subdir && bp::access(dest, 0) != 0 && bp::mkdir(dest) == 0) made = 0;
    if (!into && made == 0) dst = tree_hold(dest);
    bool filled = dst != tree_none && fill_top(parent, top, dst, made == 0);
    tree_let_go(dst);
    // Made by this walk and given nothing: it goes again.
    if (made == 0 && !filled) {
        if (into) tree_unmake_dir(parent, top, holding);
        else bp::rmdir(dest);
    } else if (made >= 0) {
        ++hooks->done->dirs;
        if (moving) remove_moved_dir(parent, top);
    }
    tree_let_go(holding);
    return made < 0 || (!into && dst == tree_none) ? tree_not_made : tree_started;
}

void begin(const tree_options& o, const tree_hooks& h) {
    moving = o.move;
    take_read_only = o.read_only_too;
    hooks = &h;
    stopped = false;
}

}  // namespace

void walk_count(const char* dir, const tree_hooks& h) {
    begin({}, h);
    tree_dir parent;
    tree_entry top;
    if (!tree_top(dir, parent, top)) return;
    tree_dir d = top.kind == tree_subdir ? tree_hold_in(parent, top) : tree_none;
    if (d != tree_none) tree_count(d, *h.total, h.stopped);
    else ++h.total->files;  // a link, copied or moved as itself
    tree_let_go(d);
    tree_let_go(parent);
}

tree_start walk_copy(const char* src, const char* target, bool into, const tree_options& o, const tree_hooks& h) {
    begin(o, h);
    tree_dir parent;
    tree_entry top;
    if (!tree_top(src, parent, top)) return tree_not_made;
    // Nothing is made where the copy would lie inside its source, by what
    // the directories are, whatever drive letters name them.
    char holder[64];
    std::snprintf(holder, sizeof holder, "%s", target);
    if (!into) *const_cast<char*>(last_name(holder)) = '\0';
    file_limit_ignored limit;
    tree_start started = tree_inside(holder, src) ? tree_into_itself : copy_top(parent, top, into, target);
    flush_batch();
    tree_let_go(parent);
    return started;
}

void walk_delete(const char* dir, const tree_options& o, const tree_hooks& h) {
    begin(o, h);
    tree_dir parent;
    tree_entry top;
    if (!tree_top(dir, parent, top)) return skip(skip_failed, last_name(dir));
    tree_dir d = tree_hold_in(parent, top);
    if (d == tree_none) {
        refused(top);
    } else {
        delete_entries(d, top.name);
        tree_let_go(d);
        remove_emptied(parent, top);
    }
    tree_let_go(parent);
}

}  // namespace bp

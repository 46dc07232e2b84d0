// The tree services over host files, by directory descriptors: a walk
// opens each directory it goes into one step from the one it holds, never
// following a link, and acts on each entry one step from the directory it
// read it in. A directory swapped for a link meanwhile is never entered;
// no path is ever formed below the cursor entry, so no DOS limit applies.
#include "host/walks/dos_tree_held.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/dos/dos_host.h"
#include "host/names/dos_names.h"
#include "host/walks/dos_tree_testing.h"
#include "pc/cp866.h"

namespace bp::dosfs {

namespace {

struct held_dir_entry {
    int fd = -1;
    dev_t dev = 0;      // its device, once looked at
    bool read = false;  // read before: a read again starts at the start
    std::vector<held_entry> entries;  // those of its last read, by key
};
std::vector<held_dir_entry> held_dirs;

tree_dir hold_fd(int fd) {
    std::size_t slot = 0;
    while (slot < held_dirs.size() && held_dirs[slot].fd >= 0) ++slot;
    if (slot == held_dirs.size()) held_dirs.emplace_back();
    held_dirs[slot].fd = fd;
    held_dirs[slot].dev = 0;
    held_dirs[slot].read = false;
    held_dirs[slot].entries.clear();
    return static_cast<tree_dir>(slot);
}

held_dir_entry* held_of(tree_dir dir) {
    if (dir < 0 || static_cast<std::size_t>(dir) >= held_dirs.size() || held_dirs[dir].fd < 0) return nullptr;
    return &held_dirs[static_cast<std::size_t>(dir)];
}

}  // namespace

int held_fd(tree_dir dir) {
    held_dir_entry* h = held_of(dir);
    return h ? h->fd : -1;
}

dev_t held_dev(tree_dir dir) {
    held_dir_entry* h = held_of(dir);
    struct stat st;
    if (h && h->dev == 0 && ::fstat(h->fd, &st) == 0) h->dev = st.st_dev;
    return h ? h->dev : 0;
}

const held_entry* held_entry_of(tree_dir dir, const tree_entry& e) {
    held_dir_entry* h = held_of(dir);
    if (!h || e.key < 0 || static_cast<std::size_t>(e.key) >= h->entries.size()) return nullptr;
    return &h->entries[static_cast<std::size_t>(e.key)];
}

namespace {


// A host name as the user reads it in code page 866, '?' for what it
// lacks, cut to the 12 characters of a DOS name.
void shown_name(const std::string& host, char* out) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < host.size() && n < 12;) {
        char32_t c = utf8_next(host, i);
        int b = c < 0x20 || c == 0x7F ? -1 : cp866_from_unicode(c);
        out[n++] = b < 0 ? '?' : static_cast<char>(b);
    }
    out[n] = '\0';
}

tree_entry entry_of(const std::string& host, const struct stat& st, int key) {
    tree_entry e{};
    shown_name(host, e.name);
    e.key = key;
    if (S_ISDIR(st.st_mode)) e.kind = tree_subdir;
    else if (S_ISLNK(st.st_mode)) e.kind = tree_link;
    else if (S_ISREG(st.st_mode)) e.kind = tree_file;
    else e.kind = tree_special;
    // The DOS attribute's meaning: the owner has no write bit, whoever asks.
    e.read_only = S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR);
    e.size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
    return e;
}

// errno of the host for an entry that is not what the walk read.
int changed_or(int host_errno) {
    switch (host_errno) {
    case ELOOP:
    case ENOTDIR:
    case EISDIR:  // a link read, a directory now: swapped under the walk
    case ENOENT: return ECHANGED_DOS;
    case EBUSY: return EBUSY_DOS;
    case EEXIST: return EEXIST_DOS;
    default: return EACCES_DOS;
    }
}

}  // namespace

namespace {
std::function<void(const char*, const std::string&)> step_hook;
}  // namespace

void step(const char* what, const std::string& host) {
    if (step_hook) step_hook(what, host);
}

bool step_watched() { return static_cast<bool>(step_hook); }

}  // namespace bp::dosfs

void bp::set_tree_step_hook(std::function<void(const char*, const std::string&)> hook) {
    dosfs::step_hook = std::move(hook);
}

namespace bp::dosfs {

// Straight from the descriptor the walk holds, not through a directory
// stream of a copy of it: one call a buffer, none to set a stream up (a
// directory that may be read but not searched can still be listed).
bool read_names(int fd, std::vector<read_name>& names, bool again) {
    alignas(8) thread_local char buf[1 << 15];
    if (again && ::lseek(fd, 0, SEEK_SET) != 0) return false;
    for (;;) {
        ssize_t n = ::getdents64(fd, buf, sizeof buf);
        if (n == 0) return true;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        for (ssize_t at = 0; at < n;) {
            const auto* d = reinterpret_cast<const dirent64*>(buf + at);
            at += d->d_reclen;
            const char* name = d->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
            names.push_back({name, d->d_type, static_cast<ino_t>(d->d_ino)});
        }
    }
}

namespace {
// errno of a directory that could not be opened: one that cannot even be
// looked at (its directory may be read but not searched) is unseen, as a
// look would have found it.
int unopened(int fd, const std::string& name) {
    struct stat st;
    if (errno == EACCES && ::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return ECHANGED_DOS;
    return changed_or(errno);
}
}  // namespace

// Whether the directory opened (st) is the entry name of the directory fd
// that the read named by the inode ino. Where the inode is another, the
// entry was swapped under the walk, unless the read's number is not the
// one a look gives: on a mount point (the read names the directory
// beneath) and on file systems that number entries two ways (a union of
// file systems on several devices, many of a user space server), where the
// look decides. The file systems that always number one way refuse it.
bool read_names_opened(int fd, const std::string& name, ino_t ino, const struct stat& st) {
    if (st.st_ino == ino) return true;
    struct stat parent, now;
    struct statfs fs;
    if (::fstat(fd, &parent) != 0 || ::fstatfs(fd, &fs) != 0) return false;
    const bool one_way = fs.f_type == EXT4_SUPER_MAGIC || fs.f_type == XFS_SUPER_MAGIC ||
                         fs.f_type == TMPFS_MAGIC || fs.f_type == BTRFS_SUPER_MAGIC;
    if (parent.st_dev == st.st_dev && one_way) return false;
    return ::fstatat(fd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev &&
           now.st_ino == st.st_ino;
}

bool tree_top(const char* path, tree_dir& parent, tree_entry& e) {
    parent = tree_none;
    resolved r;
    if (!resolve(path, r) || !r.found || r.last.empty() || r.stale) return fail(ENOENT_DOS), false;
    int fd = ::open(host_join(r.drive, r.dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fail(ENOPATH_DOS), false;
    struct stat st;
    bool same = ::fstatat(fd, r.host_last.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                (!r.identity.bound || (st.st_dev == r.identity.dev && st.st_ino == r.identity.ino));
    if (!same) {
        ::close(fd);
        return fail(ECHANGED_DOS), false;
    }
    parent = hold_fd(fd);
    held_dirs[static_cast<std::size_t>(parent)].entries = {{r.host_last, st.st_dev, st.st_ino}};
    e = entry_of(r.host_last, st, 0);
    return true;
}

tree_dir tree_hold(const char* path) {
    resolved r;
    if (!resolve(path, r) || !r.found) return fail(ENOPATH_DOS), tree_none;
    int fd = ::open(r.host().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fail(ENOPATH_DOS), tree_none;
    return hold_fd(fd);
}

tree_dir tree_hold_in(tree_dir dir, const tree_entry& e) {
    const held_entry* h = held_entry_of(dir, e);
    if (!h) return fail(ENOPATH_DOS), tree_none;
    step("enter", h->host);
    int fd = ::openat(held_fd(dir), h->host.c_str(), dir_flags);
    if (fd < 0) return fail(unopened(held_fd(dir), h->host)), tree_none;
    // Never through a link (O_NOFOLLOW), and still the entry the read saw:
    // by its look, or, for a directory the read took by the directory's
    // own word, by that word's inode.
    struct stat st;
    bool same = ::fstat(fd, &st) == 0 &&
                (h->dev != 0 ? st.st_dev == h->dev && st.st_ino == h->ino
                             : read_names_opened(held_fd(dir), h->host, h->ino, st));
    if (!same) {
        ::close(fd);
        return fail(ECHANGED_DOS), tree_none;
    }
    return hold_fd(fd);
}

void tree_let_go(tree_dir dir) {
    held_dir_entry* h = held_of(dir);
    if (!h) return;
    ::close(h->fd);
    h->fd = -1;
    h->entries.clear();
    h->entries.shrink_to_fit();
}

// What the directory itself says an entry is, where a light read needs no
// more; tree_unseen: it must be looked at.
unsigned char light_kind(unsigned char type) {
    switch (type) {
    case DT_REG: return tree_file;
    case DT_LNK: return tree_link;
    case DT_FIFO:
    case DT_SOCK:
    case DT_CHR:
    case DT_BLK: return tree_special;
    default: return tree_unseen;
    }
}

// In host name order, so that a walk goes the same way each time. A
// directory is taken by the directory's own word (tree_hold_in checks it
// as it enters); a light read takes files and links so too.
bool tree_read(tree_dir dir, tree_list& l, bool light) {
    l = tree_list{nullptr, 0};
    held_dir_entry* h = held_of(dir);
    std::vector<read_name> names;
    if (!h || !read_names(h->fd, names, h->read)) return fail(EACCES_DOS), false;
    h->read = true;
    std::sort(names.begin(), names.end());
    l.list = static_cast<tree_entry*>(std::malloc(std::max<std::size_t>(names.size(), 1) * sizeof(tree_entry)));
    if (!l.list) return fail(EACCES_DOS), false;
    h->entries.clear();
    h->entries.reserve(names.size());
    for (read_name& n : names) {
        const int key = static_cast<int>(h->entries.size());
        unsigned char kind = n.type == DT_DIR ? static_cast<unsigned char>(tree_subdir)
                             : light          ? light_kind(n.type)
                                              : static_cast<unsigned char>(tree_unseen);
        if (kind != tree_unseen) {
            tree_entry& e = l.list[l.count++] = tree_entry{};
            shown_name(n.name, e.name);
            e.kind = kind;
            e.key = key;
            h->entries.push_back({std::move(n.name), 0, n.ino});
            continue;
        }
        struct stat st;
        if (::fstatat(h->fd, n.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;  // gone since it was read
            tree_entry& e = l.list[l.count++] = tree_entry{};
            shown_name(n.name, e.name);
            e.kind = tree_unseen;
            e.key = -1;
            continue;
        }
        l.list[l.count++] = entry_of(n.name, st, key);
        h->entries.push_back({std::move(n.name), st.st_dev, st.st_ino});
    }
    return true;
}

void tree_free(tree_list& l) {
    std::free(l.list);
    l = tree_list{nullptr, 0};
}

int tree_unlink(tree_dir dir, const tree_entry& e) {
    const held_entry* h = held_entry_of(dir, e);
    if (!h || e.kind == tree_subdir) return fail(EACCES_DOS);
    step("remove", h->host);
    if (::unlinkat(held_fd(dir), h->host.c_str(), 0) != 0) return fail(changed_or(errno));
    return 0;
}

int tree_rmdir(tree_dir dir, const tree_entry& e) {
    const held_entry* h = held_entry_of(dir, e);
    if (!h) return fail(EACCES_DOS);
    step("rmdir", h->host);
    // A link that took the name is no directory: AT_REMOVEDIR refuses it.
    if (::unlinkat(held_fd(dir), h->host.c_str(), AT_REMOVEDIR) != 0) return fail(changed_or(errno));
    return 0;
}

int tree_make_dir(tree_dir from, const tree_entry& e, tree_dir into, tree_dir& made_dir) {
    made_dir = tree_none;
    const held_entry* h = held_entry_of(from, e);
    int at = held_fd(into);
    if (!h || at < 0) return fail(ENOPATH_DOS);
    int made = 0;
    // Writable by the walk until it is filled; put_dir_stamp gives the mode.
    if (::mkdirat(at, h->host.c_str(), S_IRWXU) != 0) {
        if (errno != EEXIST) return fail(EACCES_DOS);
        made = 1;
    }
    int fd = ::openat(at, h->host.c_str(), dir_flags);
    if (fd < 0) return fail(made && (errno == ENOTDIR || errno == ELOOP) ? EEXIST_DOS : EACCES_DOS);
    made_dir = hold_fd(fd);
    return made;
}

void tree_unmake_dir(tree_dir from, const tree_entry& e, tree_dir into) {
    const held_entry* h = held_entry_of(from, e);
    if (h && held_fd(into) >= 0) ::unlinkat(held_fd(into), h->host.c_str(), AT_REMOVEDIR);
}

bool tree_inside(const char* inner, const char* outer) {
    resolved in, out;
    struct stat o, here, up;
    if (!resolve(inner, in) || !in.found || !resolve(outer, out) || !out.found) return false;
    if (::lstat(out.host().c_str(), &o) != 0) return false;  // a link holds nothing
    int fd = ::open(in.host().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool inside = false;
    // Up by "..", one directory at a time, to the root, whose parent is itself.
    for (int depth = 0; fd >= 0 && depth < 4096 && ::fstat(fd, &here) == 0; ++depth) {
        if (here.st_dev == o.st_dev && here.st_ino == o.st_ino) {
            inside = true;
            break;
        }
        int parent = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = parent;
        if (fd < 0 || ::fstat(fd, &up) != 0 || (up.st_dev == here.st_dev && up.st_ino == here.st_ino)) break;
    }
    if (fd >= 0) ::close(fd);
    return inside;
}

void take_dir_stamp(tree_dir dir, dir_stamp& stamp) {
    struct stat st;
    int fd = held_fd(dir);
    stamp.taken = fd >= 0 && ::fstat(fd, &st) == 0;
    if (!stamp.taken) return;
    stamp.mtime = st.st_mtim;
    stamp.mode = st.st_mode & 07777;
}

void put_dir_stamp(tree_dir dir, const dir_stamp& stamp) {
    int fd = held_fd(dir);
    if (!stamp.taken || fd < 0) return;
    ::fchmod(fd, stamp.mode);
    timespec times[2] = {{0, UTIME_OMIT}, stamp.mtime};
    ::futimens(fd, times);
}

}  // namespace bp::dosfs

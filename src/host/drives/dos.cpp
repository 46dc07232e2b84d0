// The DOS directory search and file services over the host's files.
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
namespace dosfs {

unsigned char host_attrib(const std::string& name, const struct stat& st) { return attrib_of(name, st); }

namespace {

// The record's reserved bytes: a mark, the search's slot and generation
// (so a copied record still continues its search, and a stale one cannot
// continue another), and the true size.
constexpr char mark[4] = {'b', 'p', 'f', 'f'};

void write_reserved(ffblk* b, std::uint32_t slot, std::uint32_t gen, std::uint64_t size) {
    std::memcpy(b->ff_reserved, mark, 4);
    std::memcpy(b->ff_reserved + 4, &slot, 4);
    std::memcpy(b->ff_reserved + 8, &gen, 4);
    std::memcpy(b->ff_reserved + 12, &size, 8);
    b->ff_reserved[20] = 0;
}

search* search_of(const ffblk* b) {
    if (std::memcmp(b->ff_reserved, mark, 4) != 0) return nullptr;
    std::uint32_t slot, gen;
    std::memcpy(&slot, b->ff_reserved + 4, 4);
    std::memcpy(&gen, b->ff_reserved + 8, 4);
    auto& slots = machine_searches().slots;
    if (slot >= slots.size() || !slots[slot].active || slots[slot].generation != gen) return nullptr;
    return &slots[slot];
}

void fill(ffblk* b, const search& s, std::string_view name, const entry_facts& f) {
    std::uint64_t size = f.size;
    write_reserved(b, static_cast<std::uint32_t>(&s - machine_searches().slots.data()), s.generation, size);
    b->ff_attrib = f.attrib;
    b->ff_ftime = f.ftime;
    b->ff_fdate = f.fdate;
    b->ff_fsize = static_cast<std::int32_t>(static_cast<std::uint32_t>(
        size > 0xFFFFFFFFull ? 0xFFFFFFFFull : size));
    std::memset(b->ff_name, 0, sizeof b->ff_name);
    std::memcpy(b->ff_name, name.data(), std::min(name.size(), sizeof b->ff_name - 1));
}

// An inactive slot from the next one on, else the next one.
search& free_search() {
    search_table& t = machine_searches();
    std::size_t slot = t.next_slot;
    for (std::size_t i = 0; i < t.slots.size(); ++i) {
        std::size_t k = (t.next_slot + i) % t.slots.size();
        if (!t.slots[k].active) {
            slot = k;
            break;
        }
    }
    t.next_slot = (slot + 1) % t.slots.size();
    return t.slots[slot];
}

bool wanted(const search& s, unsigned char attrib) {
    // Read-only and archive restrict nothing; the other bits must be asked for.
    return (attrib & (FA_HIDDEN | FA_SYSTEM | FA_DIREC) & ~s.attrib) == 0;
}

// Finds the next entry and fills the record. A search of every name looks
// at entries ahead (look_ahead); any other at the entry alone.
bool next_match(search& s, ffblk* b) {
    struct stat st;
    while (s.active) {
        if (s.next < 0) {
            const char* name = s.next == -2 ? "." : "..";
            const std::string& host = s.next == -2 ? s.dir : s.parent;
            ++s.next;
            if (s.below_root && (s.attrib & FA_DIREC) && matches(s.pat, name) &&
                ::stat(host.c_str(), &st) == 0) {
                entry_facts f;
                f.attrib = FA_DIREC;
                dos_clock clock;
                clock.pack(st.st_mtime, f.ftime, f.fdate);
                fill(b, s, name, f);
                return true;
            }
            continue;
        }
        if (s.next >= static_cast<long>(s.listing->size())) break;
        auto i = static_cast<std::size_t>(s.next++);
        std::string_view dos = s.listing->dos(i);
        std::string host(s.listing->host(i));
        bool hidden = host[0] == '.';
        if ((hidden && !(s.attrib & FA_HIDDEN)) || !matches(s.pat, dos)) continue;
        entry_facts f;
        if (s.early) {
            f = s.early->take(i);
        } else if (s.ahead) {
            f = s.ahead->at(i);
        } else {
            // One step from the directory held, not the whole path again.
            const int at = s.at.fd >= 0 ? s.at.fd : AT_FDCWD;
            dos_clock clock;
            look_at(at, at == AT_FDCWD ? host_join(s.dir, {host}) : host, host, clock, f);
        }
        if (!f.found) continue;  // gone since it was read
        if (!wanted(s, f.attrib)) continue;
        // The name handed out means this entry, the link itself for a link.
        bind_listed(s.dir, s.listing, i, static_cast<dev_t>(f.dev), static_cast<ino_t>(f.ino));
        fill(b, s, dos, f);
        return true;
    }
    int end = s.end_errno;
    s = search{};
    errno = end;
    return false;
}

}  // namespace

}  // namespace dosfs

using namespace dosfs;

int findfirst(const char* pat, ffblk* blk, int attrib) {
    if (search* old = search_of(blk)) *old = search{};
    if (!pat) return fail(ENOENT_DOS);
    std::string p = pat;
    std::size_t cut = p.find_last_of("\\/");
    std::string dir_part, name_part;
    if (cut != std::string::npos) {
        dir_part = p.substr(0, cut + 1);
        name_part = p.substr(cut + 1);
    } else if (p.size() >= 2 && p[1] == ':') {
        dir_part = p.substr(0, 2);
        name_part = p.substr(2);
    } else {
        name_part = p;
    }
    resolved r;
    if (!resolve(dir_part.empty() ? "." : dir_part.c_str(), r)) return fail(ENOPATH_DOS);
    if (name_part.empty()) return fail(ENOENT_DOS);

    search& s = free_search();
    s = search{};
    s.dir = host_join(r.drive, r.dir);
    s.pat = make_pattern(name_part);
    const bool every = std::all_of(std::begin(s.pat.name), std::end(s.pat.name), [](char c) { return c == '?'; });
    // Its entries are looked at one step from the directory held, which the
    // path named when the search began; each is bound to what was seen.
    // Every name: the entries are looked at ahead, together, as the names
    // are read when the directory is read afresh.
    s.at = held_dir(::open(s.dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::unique_ptr<early_facts> early;
    s.listing = list_dir(s.dir, every ? s.at.fd : -1, every ? &early : nullptr);
    if (!s.listing) {
        // A directory that cannot be read still shows the way out; the
        // search then ends with the error instead of "no more files".
        if (errno == ENOENT || errno == ENOTDIR) {
            s = search{};
            return fail(ENOPATH_DOS);
        }
        s.listing = std::make_shared<dir_listing>();
        s.end_errno = EACCES_DOS;
    }
    if (every && s.at.fd >= 0) {
        if (early) s.early = std::move(early);
        else s.ahead = std::make_unique<facts_ahead>(s.listing, s.at.fd);
    }
    s.euid = ::geteuid();
    s.active = true;
    s.generation = ++machine_searches().generations;
    s.below_root = !r.dir.empty();
    if (s.below_root)
        s.parent = host_join(r.drive, std::vector<std::string>(r.dir.begin(), r.dir.end() - 1));
    if (every) unbind_dir(s.dir);
    s.attrib = attrib;
    s.next = -2;
    if (next_match(s, blk)) return 0;
    return fail(errno == ENMFILE_DOS ? ENOENT_DOS : errno);
}

int findnext(ffblk* blk) {
    search* s = search_of(blk);
    if (!s) return fail(ENMFILE_DOS);
    if (next_match(*s, blk)) return 0;
    return errno == ENMFILE_DOS ? -1 : fail(errno);
}

std::uint64_t ffblk_size(const ffblk& blk) {
    if (std::memcmp(blk.ff_reserved, mark, 4) != 0) return static_cast<std::uint32_t>(blk.ff_fsize);
    std::uint64_t size;
    std::memcpy(&size, blk.ff_reserved + 12, 8);
    return size;
}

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

namespace dosfs {

namespace {

bool case_variant(const std::string& typed_cp866, const std::string& host) {
    std::string host_866;
    return utf8_to_cp866(host, host_866) && upper_866(host_866) == upper_866(typed_cp866);
}

}  // namespace

// The host name an entry gets when it is renamed, moved or copied to the
// DOS path to.
bool new_name_for(const resolved& from, const resolved& to, std::string& name) {
    bool same_dir = to.drive == from.drive && to.dir == from.dir;
    if (same_dir) {
        // The entry's own name given back: in another case it is a case-only
        // rename, as an alias or the host name itself it names the entry.
        if (to.found && to.host_last == from.host_last && !case_variant(to.last, from.host_last)) {
            name = from.host_last;
            return true;
        }
        return new_host_name(to.last, name);
    }
    // Into another directory under the entry's own DOS name (any case, or
    // its alias): the new entry gets the host name, byte for byte.
    auto listing = list_dir(host_join(from.drive, from.dir));
    if (listing) {
        name_lookup e = find_entry(host_join(from.drive, from.dir), *listing, to.last);
        if (e.found && e.host == from.host_last) {
            name = from.host_last;
            return true;
        }
    }
    return new_host_name(to.last, name);
}

}  // namespace dosfs

bool dos_copy_target(const char* src, const char* dest, std::string& src_host, std::string& dest_host) {
    resolved from, to;
    if (!resolve(src, from) || !from.found || from.last.empty()) return false;
    if (!resolve(dest, to)) return false;
    src_host = from.host();
    std::string name;
    if (to.found && is_dir(to.host())) {
        dest_host = host_join(to.host(), {from.host_last});
    } else if (to.found) {
        dest_host = to.host();  // an existing file: the copy refuses it
    } else if (new_name_for(from, to, name)) {
        dest_host = host_join(host_join(to.drive, to.dir), {name});
    } else {
        return false;
    }
    return true;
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

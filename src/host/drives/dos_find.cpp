// The DOS directory search over the host's files: findfirst and findnext.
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

}  // namespace bp

/*
 * Turns host directories into sorted lists of DOS names and finds the host entry a typed name
 * means. list_dir reads a directory, lets assign_dos_names name its entries and may cache the
 * result under the path. find_entry obeys a binding from the directory search first, and consults
 * the listing only when there is none. make_pattern and matches lay names out alike, as eight and
 * three space-padded bytes, so that matching is a comparison of bytes.
 */
#include "host/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "host/dos_bindings.h"
#include "pc/cp866.h"

namespace bp::dosfs {

unsigned char upper_866(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
    if (c >= 0xA0 && c <= 0xAF) return static_cast<unsigned char>(c - 0x20);  // а..п
    // These letters lie apart from the first half of the alphabet, so the distance to their
    // capitals differs: 0xE0 becomes 0x90.
    if (c >= 0xE0 && c <= 0xEF) return static_cast<unsigned char>(c - 0x50);  // р..я
    // Here capital and small letter are neighbours, the small one odd: 0xF1 becomes 0xF0, and 0xF0
    // stays.
    if (c >= 0xF0 && c <= 0xF7 && (c & 1)) return static_cast<unsigned char>(c - 1);  // ё є ї ў
    return c;
}

std::string upper_866(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(upper_866(static_cast<unsigned char>(c)));
    return out;
}

bool forbidden_in_name(unsigned char c) {
    // The first test also keeps 0 away from strchr, which would find it as the end of the string.
    return c < 0x20 || std::strchr("\"*+,/:;<=>?[\\]|", c) != nullptr;
}

bool valid_new_name(std::string_view s) {
    if (s.empty() || s[0] == '.') return false;
    for (unsigned char c : s)
        if (forbidden_in_name(c)) return false;
    return true;
}

namespace {

struct cached_listing {
    timespec mtime;
    dev_t dev;
    ino_t ino;
    std::shared_ptr<const dir_listing> listing;
};

std::map<std::string, cached_listing>& cache() {
    static std::map<std::string, cached_listing> c;
    return c;
}

constexpr std::size_t cache_limit = 64;

// File systems whose times are kept to the nanosecond from the kernel's
// coarse clock: a few milliseconds make a tick. Others (FAT keeps two
// seconds, network file systems their server's clock) get two seconds.
bool fine_times(const std::string& dir) {
    struct statfs fs;
    if (::statfs(dir.c_str(), &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x01021994:  // tmpfs
    case 0x9123683E:  // btrfs
    case 0x58465342:  // xfs
    case 0x794C7630:  // overlay
        return true;
    default:
        return false;
    }
}

bool untouched_for_a_tick(const std::string& dir, const timespec& mtime, const timespec& now) {
    long long age_ms = (static_cast<long long>(now.tv_sec) - mtime.tv_sec) * 1000 +
                       (static_cast<long long>(now.tv_nsec) - mtime.tv_nsec) / 1000000;
    // A change at 10.990 s seen at 11.030 s gives 1000 - 960 = 40 ms, too fresh even for fine
    // times. An mtime in the future gives a negative age and counts as fresh too.
    return age_ms > (fine_times(dir) ? 50 : 2000);
}

bool same_time(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

std::shared_ptr<const dir_listing> list_dir(const std::string& host_dir) {
    struct stat st;
    if (::stat(host_dir.c_str(), &st) != 0) return nullptr;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return nullptr;
    }
    auto& c = cache();
    auto hit = c.find(host_dir);
    // Device and inode tell apart another directory that now stands at the same path, even with an
    // equal mtime.
    if (hit != c.end() && hit->second.dev == st.st_dev && hit->second.ino == st.st_ino &&
        same_time(hit->second.mtime, st.st_mtim))
        return hit->second.listing;

    // The clock is read before the directory, so that a slow read does not make the mtime look
    // older than it was when the names were gathered. The mtime too is from before the read: a
    // later change that moves it makes the next call read again.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    DIR* d = ::opendir(host_dir.c_str());
    if (!d) return nullptr;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        names.emplace_back(e->d_name);
    }
    ::closedir(d);
    auto listing = std::make_shared<dir_listing>();
    listing->entries = assign_dos_names(host_dir, std::move(names));

    // A change within the file system's clock tick may leave the mtime as it
    // was; only a directory untouched for longer than a tick is safe to trust
    // by mtime.
    if (untouched_for_a_tick(host_dir, st.st_mtim, now)) {
        // A full cache is emptied whole. Listings already handed out live on through their shared
        // pointers.
        if (c.size() >= cache_limit) c.clear();
        c[host_dir] = {st.st_mtim, st.st_dev, st.st_ino, listing};
    } else if (hit != c.end()) {
        // The old listing has just failed the comparison above, and the new one is too fresh to
        // take its place.
        c.erase(hit);
    }
    return listing;
}

void forget_listings() { cache().clear(); }

namespace {

bool same_entry(const std::string& dir, const binding& b) {
    struct stat st;
    // lstat looks at a link itself, so a link put in the place of the bound file counts as another
    // entry.
    return ::lstat((dir + "/" + b.host).c_str(), &st) == 0 && st.st_dev == b.dev && st.st_ino == b.ino;
}

const dir_entry* find_dos(const dir_listing& dir, const std::string& key) {
    // The binary search relies on the entries being in DOS name order, as assign_dos_names returns
    // them.
    auto it = std::lower_bound(dir.entries.begin(), dir.entries.end(), key,
                               [](const dir_entry& e, const std::string& k) { return e.dos < k; });
    return it != dir.entries.end() && it->dos == key ? &*it : nullptr;
}

// A host name in another case, when it is the only one.
const dir_entry* find_any_case(const dir_listing& dir, std::string_view typed) {
    std::string want = upper_866(typed), host_866;
    const dir_entry* hit = nullptr;
    for (const dir_entry& e : dir.entries)
        if (utf8_to_cp866(e.host, host_866) && upper_866(host_866) == want) {
            // With "Long name.text" and "LONG NAME.TEXT" both there, "long name.text" could mean
            // either, so it names neither.
            if (hit) return nullptr;
            hit = &e;
        }
    return hit;
}

}  // namespace

name_lookup find_entry(const std::string& host_dir, const dir_listing& dir, std::string_view typed) {
    std::string key = upper_866(typed);
    // DOS reads "NAME." as "NAME".
    if (key.size() > 1 && key.back() == '.' && key != "..") key.pop_back();
    name_lookup out;
    // A binding decides alone. When its entry was replaced, the answer is stale and not found,
    // rather than whatever the listing now has under that name.
    if (const binding* b = bound(host_dir, key)) {
        out.stale = !same_entry(host_dir, *b);
        out.found = !out.stale;
        if (out.found) out.host = b->host;
        return out;
    }
    const dir_entry* e = find_dos(dir, key);
    // The name as typed is used here, not the key, because a host name must agree in case; only
    // the next step ignores case.
    if (!e) e = find_host(dir, cp866_to_utf8(typed));
    if (!e) e = find_any_case(dir, typed);
    if (e) {
        out.found = true;
        out.host = e->host;
    }
    return out;
}

const dir_entry* find_host(const dir_listing& dir, std::string_view host) {
    for (const dir_entry& e : dir.entries)
        if (e.host == host) return &e;
    return nullptr;
}

pattern make_pattern(std::string_view p) {
    pattern out;
    std::memset(out.name, ' ', sizeof out.name);
    std::string up = upper_866(p);
    std::size_t dot = up.find('.');
    auto fill = [&](std::string_view part, int at, int width) {
        for (int i = 0; i < width && i < static_cast<int>(part.size()); ++i) {
            if (part[i] == '*') {
                for (int k = i; k < width; ++k) out.name[at + k] = '?';
                return;
            }
            out.name[at + i] = part[i];
        }
    };
    if (dot == std::string::npos) {
        fill(up, 0, 8);
        // "*" and "NAME*" reach every extension; a name without '*' none.
        if (!up.empty() && up.back() == '*') fill("*", 8, 3);
    } else {
        fill(std::string_view(up).substr(0, dot), 0, 8);
        fill(std::string_view(up).substr(dot + 1), 8, 3);
    }
    return out;
}

bool matches(const pattern& p, std::string_view name) {
    char field[11];
    std::memset(field, ' ', sizeof field);
    std::size_t dot = name.find('.');
    // Without a dot the count is npos, and substr then takes the whole name as the base.
    std::string_view base = name.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    std::copy_n(base.begin(), std::min<std::size_t>(8, base.size()), field);
    std::copy_n(ext.begin(), std::min<std::size_t>(3, ext.size()), field + 8);
    for (int i = 0; i < 11; ++i) {
        // '?' accepts the padding too, so "A?.TXT" also finds "A.TXT".
        if (p.name[i] == '?') continue;
        // Only the name is upper-cased here; make_pattern has done it for the pattern.
        if (p.name[i] != static_cast<char>(upper_866(static_cast<unsigned char>(field[i]))))
            return false;
    }
    return true;
}

}  // namespace bp::dosfs

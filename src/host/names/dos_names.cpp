#include "host/names/dos_names.h"
#include "host/names/dos_names_testing.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "host/names/dos_bindings.h"
#include "host/text/cp866_text.h"
#include "host/drives/dos_search_ahead.h"
#include "host/files/file_copy.h"

namespace bp::dosfs {

std::size_t dir_listing::bytes() const {
    return sizeof *this + (table.names ? table.names->bytes() : 0) +
           table.records.capacity() * sizeof(dos_table::record);
}

namespace {

// A few megabytes hold dozens of listings of ordinary directories; a big
// one is kept alone (the newest listing always stays).
constexpr std::size_t cache_bytes = 4 << 20;

using cached_listing = listing_cache::cached_listing;

void drop(listing_cache& c, std::map<std::string, cached_listing>::iterator it) {
    c.bytes -= it->second.listing->bytes();
    c.by_dir.erase(it);
}

void keep(listing_cache& c, const std::string& dir, cached_listing entry) {
    if (auto old = c.by_dir.find(dir); old != c.by_dir.end()) drop(c, old);
    std::size_t size = entry.listing->bytes();
    while (!c.by_dir.empty() && c.bytes + size > cache_bytes) {
        auto oldest = std::min_element(c.by_dir.begin(), c.by_dir.end(),
                                       [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
        drop(c, oldest);
    }
    c.bytes += size;
    c.by_dir.emplace(dir, std::move(entry));
}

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

long long ms_between(const timespec& from, const timespec& to) {
    return (static_cast<long long>(to.tv_sec) - from.tv_sec) * 1000 +
           (static_cast<long long>(to.tv_nsec) - from.tv_nsec) / 1000000;
}

bool untouched_for_a_tick(const std::string& dir, const timespec& mtime, const timespec& now) {
    return ms_between(mtime, now) > (fine_times(dir) ? 50 : 2000);
}

bool same_time(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A run of names read, one after the other in the arena's block.
struct name_run {
    name_arena::ref first_ref;
    const char* first;
    std::uint32_t order, count;
};

// Sorts the names out on a thread of its own while they are still read;
// without a thread, as they come.
class sorting_thread {
public:
    sorting_thread(name_sorting& sorting, bool own_thread) : sorting_(sorting) {
        if (!own_thread) return;
        try {
            thread_ = std::thread([this] { work(); });
        } catch (const std::system_error&) {
            // Sorted out as they come, then.
        }
    }
    ~sorting_thread() { done(); }
    void push(const name_run& run) {
        if (!thread_.joinable()) return sort_out(run);
        {
            std::lock_guard<std::mutex> g(lock_);
            runs_.push_back(run);
        }
        wake_.notify_one();
    }
    // Every run pushed is sorted out when this returns.
    void done() {
        if (!thread_.joinable()) return;
        {
            std::lock_guard<std::mutex> g(lock_);
            reading_ = false;
        }
        wake_.notify_one();
        thread_.join();
    }

private:
    void sort_out(const name_run& run) {
        const char* name = run.first;
        for (std::uint32_t k = 0; k < run.count; ++k) {
            std::string_view n(name);
            sorting_.add(run.first_ref + static_cast<name_arena::ref>(name - run.first), n, run.order + k);
            name += n.size() + 1;
        }
    }
    void work() {
        for (std::size_t next = 0;;) {
            name_run run;
            {
                std::unique_lock<std::mutex> g(lock_);
                wake_.wait(g, [&] { return next < runs_.size() || !reading_; });
                if (next == runs_.size()) return;
                run = runs_[next++];
            }
            sort_out(run);
        }
    }

    name_sorting& sorting_;
    std::thread thread_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::vector<name_run> runs_;
    bool reading_ = true;
};

// Every name of the directory but "." and ".."; false when it cannot be
// opened. Each run of names that lie one after the other goes to sink as
// it is read.
template <class Sink>
bool read_names(const std::string& dir, name_arena& names, Sink&& sink) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return false;
    name_run run{0, nullptr, 0, 0};
    const char* run_end = nullptr;
    std::uint32_t order = 0;
    while (dirent* e = ::readdir(d)) {
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        name_arena::ref r = names.add(name);
        const char* at = names.c_str(r);
        if (at != run_end || run.count == 1024) {
            if (run.count) sink(run);
            run = {r, at, order, 0};
        }
        ++run.count;
        run_end = at + std::strlen(at) + 1;
        ++order;
    }
    ::closedir(d);
    if (run.count) sink(run);
    return true;
}

// The names of a directory read and named; with looks, its entries looked
// at meanwhile. Past a few thousand names (as the directory's size
// suggests) they are sorted out on a thread of their own as they come.
std::shared_ptr<dir_listing> read_listing(const std::string& dir, const struct stat& st, early_facts* looks) {
    auto names = std::make_shared<name_arena>();
    std::size_t expected = static_cast<std::size_t>(st.st_size) / 8 + 64;
    name_sorting sorting(dir, expected);
    bool ok;
    int err;
    {
        sorting_thread sorter(sorting, expected > facts_ahead::threads_from);
        ok = read_names(dir, *names, [&](const name_run& run) {
            if (looks) looks->publish(run.order, run.first, run.count);
            sorter.push(run);
        });
        err = errno;
        if (looks) looks->reading_done();
    }
    if (!ok) {
        errno = err;
        return nullptr;
    }
    auto listing = std::make_shared<dir_listing>();
    listing->table = sorting.finish(names);
    listing->complete = listing->size() == names->size();
    if (looks) looks->arrange(listing->table);
    return listing;
}

}  // namespace

std::shared_ptr<const dir_listing> list_dir(const std::string& host_dir, int looks_at,
                                            std::unique_ptr<early_facts>* early) {
    struct stat st;
    if (::stat(host_dir.c_str(), &st) != 0) return nullptr;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return nullptr;
    }
    listing_cache& c = machine_listings();
    auto hit = c.by_dir.find(host_dir);
    if (hit != c.by_dir.end() && hit->second.dev == st.st_dev && hit->second.ino == st.st_ino &&
        same_time(hit->second.mtime, st.st_mtim)) {
        hit->second.used = ++c.clock;
        return hit->second.listing;
    }

    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (early && looks_at >= 0) *early = std::make_unique<early_facts>(looks_at);
    std::shared_ptr<dir_listing> listing = read_listing(host_dir, st, early ? early->get() : nullptr);
    if (!listing) {
        if (early) early->reset();
        return nullptr;
    }

    // A change within the file system's clock tick may leave the mtime as it
    // was; only a directory untouched for longer than a tick is safe to trust
    // by mtime.
    if (untouched_for_a_tick(host_dir, st.st_mtim, now))
        keep(c, host_dir, {st.st_mtim, st.st_dev, st.st_ino, listing, ++c.clock});
    else if (hit != c.by_dir.end())
        drop(c, hit);
    return listing;
}

void forget_listings() { machine_listings() = listing_cache{}; }

namespace {

bool same_entry(const std::string& dir, const binding& b) {
    struct stat st;
    return ::lstat((dir + "/" + b.host).c_str(), &st) == 0 && st.st_dev == b.dev && st.st_ino == b.ino;
}

bool exists(const std::string& dir, const std::string& host) {
    return !host.empty() && host_entry_exists(dir + "/" + host);
}

long find_dos(const dir_listing& dir, const std::string& key) {
    if (key.size() > sizeof(dos_field::name)) return -1;
    const auto& r = dir.table.records;
    dos_field k = make_field(key);
    auto it = std::lower_bound(r.begin(), r.end(), k,
                               [](const dos_table::record& e, const dos_field& f) { return e.dos < f; });
    return it != r.end() && it->dos.view() == key ? it - r.begin() : -1;
}

long find_host_index(const dir_listing& dir, std::string_view host) {
    for (std::size_t i = 0; i < dir.size(); ++i)
        if (dir.host(i) == host) return static_cast<long>(i);
    return -1;
}

bool same_any_case(std::string_view host, const std::string& want, std::string& host_866) {
    return utf8_to_cp866(host, host_866) && upper_866(host_866) == want;
}

// A host name in another case, when it is the only one: among the listing
// when it holds every entry, else in the directory itself.
std::string find_any_case(const std::string& host_dir, const dir_listing& dir, std::string_view typed) {
    std::string want = upper_866(typed), host_866, hit;
    int hits = 0;
    if (dir.complete) {
        for (std::size_t i = 0; i < dir.size() && hits < 2; ++i)
            if (same_any_case(dir.host(i), want, host_866)) hit = dir.host(i), ++hits;
        return hits == 1 ? hit : std::string{};
    }
    DIR* d = ::opendir(host_dir.c_str());
    if (!d) return {};
    while (dirent* e = ::readdir(d))
        if (same_any_case(e->d_name, want, host_866)) hit = e->d_name, ++hits;
    ::closedir(d);
    return hits == 1 ? hit : std::string{};
}

}  // namespace

namespace {

// The DOS name as the listing keeps it; DOS reads "NAME." as "NAME".
std::string dos_key(std::string_view typed) {
    std::string key = upper_866(typed);
    if (key.size() > 1 && key.back() == '.' && key != "..") key.pop_back();
    return key;
}

}  // namespace

bool find_bound_entry(const std::string& host_dir, std::string_view typed, name_lookup& out, bool checked) {
    const binding* b = bound(host_dir, dos_key(typed));
    if (!b) return false;
    out = name_lookup{};
    out.stale = checked && !same_entry(host_dir, *b);
    out.found = !out.stale;
    if (out.found) out.host = b->host;
    out.identity = {out.found, b->dev, b->ino};
    return true;
}

name_lookup find_entry(const std::string& host_dir, const dir_listing& dir, std::string_view typed) {
    name_lookup out;
    if (find_bound_entry(host_dir, typed, out)) return out;
    std::string key = dos_key(typed);
    if (long i = find_dos(dir, key); i >= 0) {
        out.found = true;
        out.host = dir.host(static_cast<std::size_t>(i));
        return out;
    }
    std::string host;
    if (!dir.complete) {
        // Past the entries kept: an alias handed out before, then the name
        // itself on the host.
        host = host_of_alias(host_dir, key);
        if (!exists(host_dir, host)) host = cp866_to_utf8(typed);
        if (!exists(host_dir, host)) host.clear();
    } else if (long i = find_host_index(dir, cp866_to_utf8(typed)); i >= 0) {
        host = dir.host(static_cast<std::size_t>(i));
    }
    if (host.empty()) host = find_any_case(host_dir, dir, typed);
    out.found = !host.empty();
    out.host = host;
    return out;
}

bool dos_name_of(const std::string& host_dir, const dir_listing& dir, const std::string& host, std::string& dos) {
    if (long i = find_host_index(dir, host); i >= 0) {
        dos = std::string(dir.dos(static_cast<std::size_t>(i)));
        return true;
    }
    if (dir.complete || !exists(host_dir, host)) return false;
    // An entry the listing left out: its name is settled now, from the
    // names the directory holds, and kept in the book when it is an alias.
    std::string form = plain_dos_name(host), other;
    unsigned same_form = 0;
    std::unordered_set<std::string> tilde;
    DIR* d = ::opendir(host_dir.c_str());
    if (!d) return false;
    while (dirent* e = ::readdir(d)) {
        other = plain_dos_name(e->d_name);
        if (!form.empty() && other == form) ++same_form;
        if (other.find('~') != std::string::npos) tilde.insert(other);
    }
    ::closedir(d);
    dos = dos_name_for(host_dir, host, same_form, tilde);
    return true;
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
    std::string_view base = name.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    std::copy_n(base.begin(), std::min<std::size_t>(8, base.size()), field);
    std::copy_n(ext.begin(), std::min<std::size_t>(3, ext.size()), field + 8);
    for (int i = 0; i < 11; ++i) {
        if (p.name[i] == '?') continue;
        if (p.name[i] != static_cast<char>(upper_866(static_cast<unsigned char>(field[i]))))
            return false;
    }
    return true;
}

}  // namespace bp::dosfs

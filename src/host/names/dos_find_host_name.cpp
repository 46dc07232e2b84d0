// Host names for a search by typing: read straight from the listing the
// panel's entries came from, at a few nanoseconds an alias, where looking
// each one up by its DOS name would take a second over a million.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/names/dos_bindings.h"
#include "host/dos/dos_host.h"
#include "host/names/dos_names.h"
#include "host/names/dos_name_rules.h"
#include "pc/cp866.h"
#include "pc/dos.h"

namespace bp {

namespace {

using dosfs::dir_listing;

// The listing the last search of the current directory went through; null
// where its names were bound otherwise (handed back with the machine's state).
const std::shared_ptr<const dir_listing>* current_listing() {
    const dosfs::dos_machine& m = dosfs::the_machine();
    std::string dir = dosfs::host_join(m.current_drive, m.drives[m.current_drive].cwd);
    for (const auto& d : dosfs::machine_bindings().dirs)
        if (d.dir == dir) return d.listing ? &d.listing : nullptr;
    return nullptr;
}

// The listing holds DOS names in upper case; the panel lowers the letters of
// file names.
bool same_dos_name(std::string_view listed, const char* shown) {
    std::size_t k = 0;
    for (; k < listed.size(); ++k) {
        char b = shown[k];
        if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
        if (listed[k] != b) return false;
    }
    return shown[k] == '\0';
}

// Where the listing holds the entry shown under name, looked for first at
// the place the entries so far give it (the search skips few of the
// listing's entries), then by its DOS name; -1 where it holds no such name.
long listed_at(const dir_listing& l, const char* name, long guess) {
    if (guess >= 0 && guess < static_cast<long>(l.size()) && same_dos_name(l.dos(static_cast<std::size_t>(guess)), name))
        return guess;
    std::string dos = dosfs::upper_866(name);
    std::size_t lo = 0, hi = l.size();
    while (lo < hi) {
        std::size_t mid = (lo + hi) / 2;
        if (l.dos(mid) < dos) lo = mid + 1;
        else hi = mid;
    }
    return lo < l.size() && dos == l.dos(lo) ? static_cast<long>(lo) : -1;
}

// The host name, as host_name shows it in code page 866 ('?' for what it
// lacks and for control characters), begins with the text.
bool host_begins(std::string_view host, const char* text, const unsigned char* other, int n) {
    std::size_t i = 0;
    for (int k = 0; k < n; ++k) {
        if (i >= host.size()) return false;
        char32_t c = utf8_next(host, i);
        int b = c < 0x20 || c == 0x7F ? -1 : cp866_from_unicode(c);
        unsigned char shown = b < 0 ? '?' : static_cast<unsigned char>(b);
        if (shown != static_cast<unsigned char>(text[k]) && shown != other[k]) return false;
    }
    return true;
}

// Without the listing: each alias looked up by its DOS name.
int find_by_lookup(const ffblk* entries, int from, int last, const char* text, const unsigned char* other, int n) {
    for (int k = from; k <= last; ++k) {
        if (!std::strchr(entries[k].ff_name, '~')) continue;
        char host[256];
        host_name(entries[k].ff_name, host, sizeof host);
        int i = 0;
        while (i < n && (static_cast<unsigned char>(host[i]) == static_cast<unsigned char>(text[i]) ||
                         static_cast<unsigned char>(host[i]) == other[i]))
            ++i;
        if (i == n) return k;
    }
    return -1;
}

// The first characters of each alias's host name, by the entry's index, read
// from the listing the first time a search looks at it: the next keys read
// 8 bytes an entry instead of its record and its name. Kept for one array
// of entries from one listing (held, so that no other takes its address).
constexpr unsigned char not_read = 0xFF, no_host = 0xFE;
struct prefix {
    unsigned char len = not_read;  // characters held; all of the name when fewer than held
    unsigned char bytes[7];
};
struct prefix_cache {
    const ffblk* entries = nullptr;
    int count = 0;
    std::shared_ptr<const dir_listing> listing;
    std::vector<prefix> by_entry;
};
prefix_cache cache;
constexpr long prefetch_distance = 16;

prefix read_prefix(const dir_listing& l, const char* name, long& offset, int k) {
    prefix p;
    long at = listed_at(l, name, k + offset);
    if (at < 0) {
        p.len = no_host;
        return p;
    }
    offset = at - k;
    std::string_view host = l.host(static_cast<std::size_t>(at));
    std::size_t i = 0;
    p.len = 0;
    while (p.len < sizeof p.bytes && i < host.size()) {
        char32_t c = utf8_next(host, i);
        int b = c < 0x20 || c == 0x7F ? -1 : cp866_from_unicode(c);
        p.bytes[p.len++] = b < 0 ? '?' : static_cast<unsigned char>(b);
    }
    return p;
}

bool prefix_begins(const prefix& p, const char* text, const unsigned char* other, int n) {
    int m = n < p.len ? n : p.len;
    for (int k = 0; k < m; ++k)
        if (p.bytes[k] != static_cast<unsigned char>(text[k]) && p.bytes[k] != other[k]) return false;
    return n <= p.len;
}

// The prefixes of entries from to to.
void read_prefix_run(const dir_listing& l, const ffblk* entries, int from, int to) {
    long offset = 0;
    for (int k = from; k < to; ++k) {
        const char* name = entries[k].ff_name;
        if (!std::strchr(name, '~')) continue;
        std::size_t ahead = static_cast<std::size_t>(k + offset + prefetch_distance);
        if (ahead < l.size()) __builtin_prefetch(l.table.names->c_str(l.table.records[ahead].host));
        cache.by_entry[static_cast<std::size_t>(k)] = read_prefix(l, name, offset, k);
    }
}

// Every alias's prefix at once, at the first alias a search meets, a share
// of the entries on each of a few threads: the names lie all over memory,
// and a million of them read one after another take 60 ms.
void read_prefixes(const dir_listing& l, const ffblk* entries, int count) {
    cache.by_entry.assign(static_cast<std::size_t>(count), prefix{});
    constexpr int per_thread = 1 << 16;
    int threads = static_cast<int>(std::min<unsigned>(8, std::max(1u, std::thread::hardware_concurrency())));
    threads = std::max(1, std::min(threads, count / per_thread));
    int share = (count + threads - 1) / threads;
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t) {
        int from = t * share, to = std::min(count, from + share);
        if (from < to) helpers.emplace_back([&l, entries, from, to] { read_prefix_run(l, entries, from, to); });
    }
    read_prefix_run(l, entries, 0, std::min(count, share));
    for (std::thread& h : helpers) h.join();
}

}  // namespace

void entry_host_name(const ffblk* entries, int count, int k, char* out, int out_size) {
    const std::shared_ptr<const dir_listing>* held = current_listing();
    const char* name = entries[k].ff_name;
    static long offset = 0;  // listing index less entry index, as the last name read found them
    long at = held && k < count && std::strchr(name, '~') ? listed_at(**held, name, k + offset) : -1;
    if (at < 0 || out_size <= 0) {
        host_name(name, out, out_size);
        return;
    }
    offset = at - k;
    const dir_listing& l = **held;
    // The next names asked for, a few entries on, fetched from memory
    // while this one is read (see find_host_name).
    std::size_t ahead = static_cast<std::size_t>(at + prefetch_distance);
    if (ahead < l.size()) __builtin_prefetch(l.table.names->c_str(l.table.records[ahead].host));
    std::string_view host = l.host(static_cast<std::size_t>(at));
    int n = 0;
    for (std::size_t i = 0; i < host.size() && n < out_size - 1;) {
        char32_t c = utf8_next(host, i);
        int b = c < 0x20 || c == 0x7F ? -1 : cp866_from_unicode(c);
        out[n++] = b < 0 ? '?' : static_cast<char>(b);
    }
    out[n] = '\0';
}

int find_host_name(const ffblk* entries, int count, int from, int last, const char* text, const unsigned char* other,
                   int n) {
    const std::shared_ptr<const dir_listing>* held = current_listing();
    if (!held) return find_by_lookup(entries, from, last, text, other, n);
    const dir_listing& l = **held;
    if (cache.entries != entries || cache.count != count || cache.listing != *held) {
        cache.entries = entries;
        cache.count = count;
        cache.listing = *held;
        cache.by_entry.clear();
    }
    long offset = 0;  // listing index less entry index, as the last alias read found them
    for (int k = from; k <= last && k < count; ++k) {
        const char* name = entries[k].ff_name;
        if (!std::strchr(name, '~')) continue;
        if (cache.by_entry.empty()) read_prefixes(l, entries, count);  // at the first alias
        prefix& p = cache.by_entry[static_cast<std::size_t>(k)];
        if (p.len == not_read) {
            // The names lie in the order the directory gave them, not in
            // the listing's: asked for a few entries ahead, they come from
            // memory side by side instead of one after another.
            std::size_t ahead = static_cast<std::size_t>(k + offset + prefetch_distance);
            if (ahead < l.size()) __builtin_prefetch(l.table.names->c_str(l.table.records[ahead].host));
            p = read_prefix(l, name, offset, k);
        }
        if (p.len == no_host) continue;
        if (n <= p.len) {
            if (prefix_begins(p, text, other, n)) return k;
        } else if (p.len == sizeof p.bytes && prefix_begins(p, text, other, p.len)) {
            // Longer than what is held: the whole name, from the listing.
            long at = listed_at(l, name, k + offset);
            if (at >= 0 && host_begins(l.host(static_cast<std::size_t>(at)), text, other, n)) return k;
        }
    }
    return -1;
}

}  // namespace bp

// Host names as DOS sees them: the 8.3 name or alias of every entry of a
// host directory, the look-up of a DOS name back to its host entry, and the
// DOS way of matching a search pattern.
#pragma once
#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/names/dos_aliases.h"
#include "host/names/dos_name_rules.h"
#include "pc/dos.h"

namespace bp::dosfs {

// The entries of one host directory but "." and "..", in DOS name order:
// every one (complete stays for a caller that reads a listing cut short).
struct dir_listing {
    dos_table table;
    bool complete = true;
    std::size_t size() const { return table.size(); }
    std::string_view host(std::size_t i) const { return table.host(i); }
    std::string_view dos(std::size_t i) const { return table.dos(i); }
    std::size_t bytes() const;
};

// Listings of directories unchanged since they were read, a few megabytes.
struct listing_cache {
    struct cached_listing {
        timespec mtime;
        dev_t dev;
        ino_t ino;
        std::shared_ptr<const dir_listing> listing;
        std::uint64_t used;  // when last asked for, to drop the oldest first
    };
    std::map<std::string, cached_listing> by_dir;
    std::size_t bytes = 0;
    std::uint64_t clock = 0;
};
// The machine's (host/dos/dos_machine.h holds it).
listing_cache& machine_listings();

// Reads a host directory (readdir only; no entry is stat'ed). Null with the
// host errno set when it cannot be read. Listings of directories unchanged
// since they were read come from a cache of a few megabytes. With early,
// a directory read afresh has its entries looked at (one step from the
// directory looks_at) as its names come; early stays empty for a listing
// from the cache.
class early_facts;
std::shared_ptr<const dir_listing> list_dir(const std::string& host_dir, int looks_at = -1,
                                            std::unique_ptr<early_facts>* early = nullptr);

// What a name typed in a directory names. A DOS name the search handed out
// there means the host entry it was listed for, and nothing when that entry
// has gone or been replaced (stale); otherwise a DOS name in any case or an
// alias, then a host name given in full, then a host name in another case
// when only one matches.
struct name_identity {
    bool bound = false;  // found through a binding: the entry it was listed for
    dev_t dev = 0;
    ino_t ino = 0;
};
struct name_lookup {
    bool found = false;
    bool stale = false;
    std::string host;  // the host name, when found
    name_identity identity;
};
name_lookup find_entry(const std::string& host_dir, const dir_listing& dir, std::string_view typed_cp866);
// The same for a name the search handed out in host_dir, answered by its
// binding alone, without a listing; false when the name is not bound.
// Unchecked, the entry is not looked at on the disk: the caller compares
// out.identity with what it opens, which leaves no gap between look and use.
bool find_bound_entry(const std::string& host_dir, std::string_view typed_cp866, name_lookup& out,
                      bool checked = true);
// The DOS name of the entry whose host name is exactly host, also of one
// the listing left out; false when there is none.
bool dos_name_of(const std::string& host_dir, const dir_listing& dir, const std::string& host, std::string& dos);

// A search pattern as DOS holds it: 8 + 3 characters, '?' for any.
struct pattern {
    char name[11];
};
pattern make_pattern(std::string_view cp866);
bool matches(const pattern& p, std::string_view dos_name);

}  // namespace bp::dosfs

// Host names as DOS sees them: the 8.3 name or alias of every entry of a
// host directory, the look-up of a DOS name back to its host entry, and the
// DOS way of matching a search pattern.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos_aliases.h"

namespace bp::dosfs {

// Upper case in code page 866 (Latin and Cyrillic letters).
unsigned char upper_866(unsigned char c);
std::string upper_866(std::string_view s);

// True for a byte DOS refuses in a name: "*+,/:;<=>?[\]| and control codes.
bool forbidden_in_name(unsigned char c);
// A name that may be made on the host: not empty, no forbidden byte, and
// not beginning with a dot, which would make it hidden: DOS refuses a name it
// could not show.
bool valid_new_name(std::string_view cp866);

// Every entry of one host directory but "." and "..", in DOS name order.
struct dir_listing {
    std::vector<dir_entry> entries;
};

// Reads a host directory (readdir only; no entry is stat'ed). Null with the
// host errno set when it cannot be read. Listings of directories unchanged
// since they were read come from a cache.
std::shared_ptr<const dir_listing> list_dir(const std::string& host_dir);
void forget_listings();

// What a name typed in a directory names. A DOS name the search handed out
// there means the host entry it was listed for, and nothing when that entry
// has gone or been replaced (stale); otherwise a DOS name in any case or an
// alias, then a host name given in full, then a host name in another case
// when only one matches.
struct name_lookup {
    bool found = false;
    bool stale = false;
    std::string host;  // the host name, when found
};
name_lookup find_entry(const std::string& host_dir, const dir_listing& dir, std::string_view typed_cp866);
// The entry whose host name is exactly host; null when none.
const dir_entry* find_host(const dir_listing& dir, std::string_view host);

// A search pattern as DOS holds it: 8 + 3 characters, '?' for any.
struct pattern {
    char name[11];
};
pattern make_pattern(std::string_view cp866);
bool matches(const pattern& p, std::string_view dos_name);

}  // namespace bp::dosfs

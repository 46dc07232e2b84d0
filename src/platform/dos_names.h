// Host names as DOS sees them: the 8.3 name or alias of every entry of a
// host directory, the look-up of a DOS name back to its host entry, and the
// DOS way of matching a search pattern.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bp::dosfs {

// Upper case in code page 866 (Latin and Cyrillic letters).
unsigned char upper_866(unsigned char c);
std::string upper_866(std::string_view s);

// True for a byte DOS refuses in a name: "*+,/:;<=>?[\]| and control codes.
bool forbidden_in_name(unsigned char c);
// A name that may be made on the host: not empty, not "." or "..", no
// forbidden byte.
bool valid_new_name(std::string_view cp866);

// The DOS name of a host name when the host name is itself a valid 8.3 name
// (upper-cased, code page 866); empty when it needs an alias.
std::string plain_dos_name(std::string_view host_utf8);

struct dir_entry {
    std::string host;  // name on the host, UTF-8
    std::string dos;   // 8.3 name or alias, code page 866, upper case
};

// Every entry of one host directory but "." and "..", in DOS name order.
struct dir_listing {
    std::vector<dir_entry> entries;
};

// Gives every host name its DOS name: valid 8.3 names keep theirs (the first
// of case twins in host order keeps it), the rest get aliases NAME~N.EXT that
// avoid every other DOS name. Deterministic in the set of names.
std::vector<dir_entry> assign_dos_names(std::vector<std::string> host_names);

// Reads a host directory (readdir only; no entry is stat'ed). Null with the
// host errno set when it cannot be read. Listings of directories unchanged
// since they were read come from a cache.
std::shared_ptr<const dir_listing> list_dir(const std::string& host_dir);
void forget_listings();

// The entry a DOS name (any case, or an alias) or an exact host name names;
// null when none.
const dir_entry* find_entry(const dir_listing& dir, std::string_view typed_cp866);
// The entry whose host name is exactly host; null when none.
const dir_entry* find_host(const dir_listing& dir, std::string_view host);

// A search pattern as DOS holds it: 8 + 3 characters, '?' for any.
struct pattern {
    char name[11];
};
pattern make_pattern(std::string_view cp866);
bool matches(const pattern& p, std::string_view dos_name);

}  // namespace bp::dosfs

// The DOS names of a directory's host names. A valid 8.3 name that no other
// name of the directory shares in any case is its own DOS name; every other
// name gets an alias NAME~N.EXT. An alias never moves: once given to a host
// name it names that host name, in that directory, for as long as the
// machine runs, whatever else appears or goes, and it is never given to
// another name. The book of given aliases travels with the machine's state,
// so that the command interpreter sees the same aliases.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace bp::dosfs {

struct dir_entry {
    std::string host;  // name on the host, UTF-8
    std::string dos;   // 8.3 name or alias, code page 866, upper case
};

// The DOS name of a host name when the host name is itself a valid 8.3 name
// (upper-cased, code page 866); empty when it needs an alias.
std::string plain_dos_name(std::string_view host_utf8);

// Gives every host name of the host directory dir its DOS name, aliases
// from the book first, and returns them in DOS name order. Names seen
// together for the first time get their aliases in host name order.
std::vector<dir_entry> assign_dos_names(const std::string& dir, std::vector<std::string> host_names);

// The book as lines of the machine's state, and back; load_alias takes the
// words after "alias" and is false when they are not a book line.
void save_aliases(std::string& out);
bool load_alias(const std::string& dir, const std::string& host, const std::string& alias);
void forget_aliases();

}  // namespace bp::dosfs

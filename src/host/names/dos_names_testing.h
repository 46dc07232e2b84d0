// The DOS names of a set of host names without a directory to read them
// from, as a listing of dir would give them (name_entries, host/names/dos_aliases.h);
// and the cache of listings emptied, so that the next read of each
// directory reads it afresh.
#pragma once
#include <string>
#include <vector>

#include "host/names/dos_aliases.h"

namespace bp::dosfs {

std::vector<dir_entry> assign_dos_names(const std::string& dir, std::vector<std::string> host_names);
void forget_listings();

}  // namespace bp::dosfs

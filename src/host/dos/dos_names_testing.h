// The DOS names of a set of host names without a directory to read them
// from, as a listing of dir would give them (name_entries, host/dos/dos_aliases.h).
#pragma once
#include <string>
#include <vector>

#include "host/dos/dos_aliases.h"

namespace bp::dosfs {

std::vector<dir_entry> assign_dos_names(const std::string& dir, std::vector<std::string> host_names);

}  // namespace bp::dosfs

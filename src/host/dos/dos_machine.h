// The host's DOS machine: everything of the DOS personality that lasts as
// long as the machine runs, in one place. Its parts (listings, searches,
// aliases, bindings) each reach their own member through one accessor
// (machine_aliases() and the like) and know nothing of the rest.
//
// A new machine is a new object: setting up the drives, or taking a state
// handed back, replaces the whole, so that nothing of the old one stays.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "host/names/dos_aliases.h"
#include "host/names/dos_bindings.h"
#include "host/names/dos_names.h"
#include "host/drives/dos_search.h"

namespace bp::dosfs {

constexpr int drive_count = 26;

struct drive {
    bool mounted = false;
    std::string root;               // host directory, absolute, resolved
    std::vector<std::string> cwd;   // host names below the root
};

struct dos_machine {
    std::array<drive, drive_count> drives;
    int current_drive = 2;
    listing_cache listings;   // directories read, by host path
    search_table searches;    // findfirst/findnext in progress
    alias_books aliases;      // every alias given
    binding_table bindings;   // DOS names bound to the entries they were listed for
    bool dot_names = false;   // new names may begin with a dot (allow_dot_names)
};

// The machine of this process.
dos_machine& the_machine();
// A new machine: no drive, no listing, search, alias or binding of the old.
void reset_machine();

}  // namespace bp::dosfs

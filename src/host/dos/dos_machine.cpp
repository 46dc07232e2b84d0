#include "host/dos/dos_machine.h"
#include "host/dos/dos_machine_bound.h"
#include "pc/dos.h"

#include <climits>

namespace bp {

namespace {
int entry_bound = INT_MAX;
}  // namespace

// The host's memory is the bound, unless a smaller machine's is played.
int dir_entries_max() { return entry_bound; }
void set_dir_entries_max(int bound) { entry_bound = bound > 0 ? bound : INT_MAX; }

// Names beginning with a dot are the host's hidden ones; its devices,
// sockets and pipes carry the system bit and are listed.
unsigned char hiding_attribs() { return FA_HIDDEN; }
void allow_dot_names(bool on) { dosfs::the_machine().dot_names = on; }

}  // namespace bp

namespace bp::dosfs {

dos_machine& the_machine() {
    static dos_machine m;
    return m;
}

// Assigns in place, so references from the_machine() stay valid, but iterators into its old tables
// do not.
void reset_machine() { the_machine() = dos_machine{}; }

alias_books& machine_aliases() { return the_machine().aliases; }
binding_table& machine_bindings() { return the_machine().bindings; }
listing_cache& machine_listings() { return the_machine().listings; }
search_table& machine_searches() { return the_machine().searches; }

}  // namespace bp::dosfs

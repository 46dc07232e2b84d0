/*
 * Keeps the process's single DOS machine, built on first use, and lends out references to its
 * parts.
 */
#include "host/dos/dos_machine.h"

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

// What the directory search handed out: each DOS name it gave, in each
// directory, bound to the host entry it was listed for (host name, device
// and inode). A later use of that DOS name acts on that entry only while it
// is still the same one, so an action never lands on a file that took the
// name meanwhile. The bindings travel with the machine's state.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/names/dos_names_memory.h"
#include "host/dos/state_line.h"

namespace bp::dosfs {

struct dir_listing;

struct binding {
    std::string host;  // host name in the directory
    dev_t dev = 0;
    ino_t ino = 0;
};

// The bindings of a few directories: the one shown and those a command
// just looked into. The newest stands first. A directory's search binds the
// names of one listing: those keep only the entry's device and inode beside
// the listing, by its index (a million names cost 16 bytes each, and no
// allocation); a name bound otherwise (from another listing, or handed back
// in the machine's state) is kept whole.
struct binding_table {
    struct listed_id {
        std::uint64_t dev = 0, ino = 0;  // ino 0: not bound
    };
    struct dir_bindings {
        std::string dir;
        std::unordered_map<std::string, binding> by_dos;
        std::shared_ptr<const dir_listing> listing;
        mapped_vector<listed_id> listed;  // by the listing's index
    };
    std::list<dir_bindings> dirs;
};
// The machine's (host/dos/dos_machine.h holds it).
binding_table& machine_bindings();

// A search over every name of dir starts: what an earlier one bound there
// goes, so that only what the newest listing showed stays bound.
void unbind_dir(const std::string& dir);
void bind(const std::string& dir, const std::string& dos, const binding& b);
// Binds the entry at index of the listing a search of dir goes through.
void bind_listed(const std::string& dir, const std::shared_ptr<const dir_listing>& listing, std::size_t index,
                 dev_t dev, ino_t ino);
// The binding of a DOS name (upper case) in dir; null when none. The
// pointer is good until the next call.
const binding* bound(const std::string& dir, const std::string& dos);

// The bindings as lines of the machine's state ("bound" dir dos host dev
// ino), oldest first, and one line back; false when it is not a binding.
void binding_lines(std::vector<state_line>& out);
bool take_binding_line(const state_line& line);

}  // namespace bp::dosfs

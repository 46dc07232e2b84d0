// The directory searches in progress (findfirst and findnext), as the
// machine holds them.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "host/dos/dos_names.h"
#include "pc/dos.h"

namespace bp::dosfs {

struct search {
    bool active = false;
    std::uint32_t generation = 0;
    std::string dir;                          // host directory searched
    std::string parent;                       // its parent, for ".."
    bool below_root = false;
    std::shared_ptr<const dir_listing> listing;
    pattern pat{};
    int attrib = 0;
    long next = 0;  // -2 ".", -1 "..", then the listing
    int end_errno = ENMFILE_DOS;  // what the end of the search reports
};

// DOS has no "search done" call: an abandoned search keeps its slot until
// the slot is needed again, oldest first.
struct search_table {
    std::array<search, 64> slots;
    std::size_t next_slot = 0;
    std::uint32_t generations = 0;
};
// The machine's (host/dos_machine.h holds it).
search_table& machine_searches();

}  // namespace bp::dosfs

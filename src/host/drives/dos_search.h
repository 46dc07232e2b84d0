// The directory searches in progress (findfirst and findnext), as the
// machine holds them.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

#include "host/names/dos_names.h"
#include "host/drives/dos_search_ahead.h"
#include "pc/dos.h"

namespace bp::dosfs {

// A directory held open by a search, closed when the search ends or its
// slot is taken again.
struct held_dir {
    int fd = -1;
    held_dir() = default;
    explicit held_dir(int f) : fd(f) {}
    held_dir(held_dir&& o) noexcept : fd(std::exchange(o.fd, -1)) {}
    held_dir& operator=(held_dir&& o) noexcept {
        if (this != &o) {
            if (fd >= 0) ::close(fd);
            fd = std::exchange(o.fd, -1);
        }
        return *this;
    }
    ~held_dir() {
        if (fd >= 0) ::close(fd);
    }
};

struct search {
    bool active = false;
    std::uint32_t generation = 0;
    std::string dir;                          // host directory searched
    held_dir at;                              // it, for one-step looks at its entries
    uid_t euid = 0;                           // who searches, for read-only
    std::string parent;                       // its parent, for ".."
    bool below_root = false;
    std::shared_ptr<const dir_listing> listing;
    pattern pat{};
    int attrib = 0;
    long next = 0;  // -2 ".", -1 "..", then the listing
    // A search of every name looks at the entries ahead, from a few
    // threads for a big directory.
    std::unique_ptr<early_facts> early;  // when the directory was read afresh
    std::unique_ptr<facts_ahead> ahead;  // else
    int end_errno = ENMFILE_DOS;  // what the end of the search reports
};

// DOS has no "search done" call: an abandoned search keeps its slot until
// the slot is needed again, oldest first.
struct search_table {
    std::array<search, 64> slots;
    std::size_t next_slot = 0;
    std::uint32_t generations = 0;
};
// The machine's (host/dos/dos_machine.h holds it).
search_table& machine_searches();

}  // namespace bp::dosfs

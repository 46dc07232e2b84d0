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

#include "host/dos/dos_names.h"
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

// What a search learnt of an entry ahead of handing it out: found false for
// one gone since the directory was read.
struct entry_facts {
    std::uint64_t ino = 0, dev = 0;  // the entry's own (a link's, not its target's)
    std::uint64_t size = 0;          // a regular file's, through a link too
    std::uint16_t ftime = 0, fdate = 0;
    unsigned char attrib = 0;
    bool found = false;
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
    // A search of every name looks at entries ahead in windows that double
    // as it goes on (a caller that stops early pays for twice what it took
    // at most), the big ones from a few threads; facts[0] is entry facts_at.
    bool ahead = false;
    std::vector<entry_facts> facts;
    std::size_t facts_at = 0;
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

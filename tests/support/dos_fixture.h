// Real temporary directories mounted as drives for the DOS services, and
// what a search finds in them.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/drives/dos_drives.h"
#include "host/text/cp866_text.h"
#include "pc/dos.h"
#include "temp_drive.h"

namespace bp::test {

// Mounts the tree as drive C: and starts in its root.
inline void mount(const temp_dir& t, const std::string& extra = "") {
    std::string error;
    ASSERT_TRUE(dos_setup("C=" + t.path() + extra, t.path(), error)) << error;
}

struct found {
    std::string name;  // UTF-8, for readable failures
    unsigned attrib;
    std::uint64_t size;
    bool operator==(const found&) const = default;
};

inline std::ostream& operator<<(std::ostream& o, const found& f) {
    return o << f.name << " attr=0x" << std::hex << f.attrib << std::dec << " size=" << f.size;
}

// Everything a search returns, in the order it returns it.
inline std::vector<found> search_all(const char* pattern, int attrib) {
    std::vector<found> out;
    ffblk b{};
    for (int rc = findfirst(pattern, &b, attrib); rc == 0; rc = findnext(&b))
        out.push_back({cp866_to_utf8(b.ff_name), b.ff_attrib, ffblk_size(b)});
    return out;
}

inline std::vector<std::string> names_of(const std::vector<found>& v) {
    std::vector<std::string> out;
    for (const found& f : v) out.push_back(f.name);
    return out;
}

inline std::string cwd_of(int drive = 0) {
    char dir[64] = "?";
    if (getcurdir(drive, dir) != 0) return "<error " + std::to_string(errno) + ">";
    return cp866_to_utf8(dir);
}

}  // namespace bp::test

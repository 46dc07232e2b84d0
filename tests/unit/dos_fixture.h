// A real temporary directory tree, mounted as drives for the DOS services.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/dos_drives.h"
#include "pc/cp866.h"
#include "pc/dos.h"

namespace bp::test {

// Owns its directory from construction to destruction. Copying is deleted because two owners would
// both remove the same tree.
struct temp_tree {
    std::string root;
    temp_tree() {
        // mkdtemp writes the unique name over the X's, so the template must be a writable array.
        char t[] = "/tmp/bpdosXXXXXX";
        root = ::mkdtemp(t);
    }
    ~temp_tree() {
        // With an error code the removal does not throw for file system errors, which a destructor
        // must not let out.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    temp_tree(const temp_tree&) = delete;
    temp_tree& operator=(const temp_tree&) = delete;

    std::string path(const std::string& rel) const { return rel.empty() ? root : root + "/" + rel; }
    // Parent directories are not made here: call dir() first. The stream is a temporary, so the
    // content is written out and closed before the return.
    void file(const std::string& rel, const std::string& content = "") const {
        std::ofstream(path(rel), std::ios::binary) << content;
    }
    void dir(const std::string& rel) const { std::filesystem::create_directories(path(rel)); }
    bool exists(const std::string& rel) const {
        struct stat st;
        // lstat does not follow links, so a symbolic link counts even when its target is missing.
        return ::lstat(path(rel).c_str(), &st) == 0;
    }
    // A missing file reads as an empty string; ask exists() to tell it from an empty one.
    std::string read(const std::string& rel) const {
        std::ifstream in(path(rel), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

// Mounts the tree as drive C: and starts in its root.
inline void mount(const temp_tree& t, const std::string& extra = "") {
    // The extra text follows the path directly, so it brings its own separator, as in ";D=/tmp/x".
    std::string error;
    ASSERT_TRUE(dos_setup("C=" + t.root + extra, t.root, error)) << error;
}

struct found {
    std::string name;  // UTF-8, for readable failures
    unsigned attrib;
    std::uint64_t size;
    bool operator==(const found&) const = default;
};

// Googletest prints values through this. The switch back to decimal keeps the size, and what is
// printed later, out of hex.
inline std::ostream& operator<<(std::ostream& o, const found& f) {
    return o << f.name << " attr=0x" << std::hex << f.attrib << std::dec << " size=" << f.size;
}

// Everything a search returns, in the order it returns it.
inline std::vector<found> search_all(const char* pattern, int attrib) {
    // One ffblk carries the search from findfirst to each findnext. Any nonzero result ends the
    // loop, so a failed search looks like one that found nothing.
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

// An error comes back as text with its number, so a failed comparison shows it.
inline std::string cwd_of(int drive = 0) {
    char dir[64] = "?";
    if (getcurdir(drive, dir) != 0) return "<error " + std::to_string(errno) + ">";
    return cp866_to_utf8(dir);
}

}  // namespace bp::test

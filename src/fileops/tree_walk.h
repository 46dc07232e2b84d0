// The walk over a directory tree, in DOS paths of at most 63 characters.
// Each directory is read whole before anything in it is touched: the work
// on its entries (a copy that runs the command interpreter hands the
// machine a new state) may end any search still open.
#pragma once
#include <cstdint>

namespace bp {

struct tree_entry {
    char name[13];
    unsigned char attrib;
    std::uint64_t size;
};

struct tree_dir {
    tree_entry* list;  // heap block, count records
    int count;
    bool whole;        // false when the directory held more than its search showed
};

// Reads the directory dir but "." and "..", hidden and system entries
// included; false when it cannot be read (d is then empty). free_tree_dir
// gives the block back.
bool read_tree_dir(const char* dir, tree_dir& d);
void free_tree_dir(tree_dir& d);

// Appends a backslash and name to path (64 bytes); the former length, or -1
// with path unchanged when DOS's 63 characters would not hold it.
int path_push(char* path, const char* name);
void path_pop(char* path, int len);
// Copies a path into a 64-byte buffer, cut to DOS's 63 characters.
void path_copy(char* out, const char* in);

// The last part of a path.
const char* last_name(const char* path);

// The drive a path names, 0 for A:; the current drive when it names none.
int drive_named(const char* path);

// The full DOS path ("X:\DIR", 64 bytes) of the directory path names, as
// the machine names it; false when path is no directory. The drive's current
// directory is put back at once.
bool full_dir_path(const char* path, char* full);
bool is_directory(const char* path);

// The full DOS path that path will name: an existing directory's own, else
// its directory's followed by its last part as given; false when even that
// directory is not there.
bool full_path_to(const char* path, char* full);

// Whether the full path inner is the directory outer or lies below it.
bool lies_inside(const char* inner, const char* outer);

}  // namespace bp

// What a walk over a directory tree needs of DOS beyond the search: links,
// which DOS has none of, and new entries that keep their source's own name
// (on the host its host name, byte for byte, which a typed DOS name or an
// alias would not give back).
#pragma once
#include <cstdint>

#include "pc/dos.h"

namespace bp {

// Non-zero when path names a symbolic link, which a walk copies or removes
// as itself and never goes through (always 0 on DOS).
int is_link(const char* path);

// Makes in the directory dest_dir a directory of the same name as the
// directory src, writable until put_dir_stamp; its DOS name there goes to
// name (13 bytes). 0 when made; 1 when dest_dir already holds a directory of
// that name (name is set too); -1 with EEXIST_DOS when something else holds
// the name, or with another errno when it cannot be made.
int mkdir_like(const char* src, const char* dest_dir, char* name);

// Non-zero when dest_dir holds an entry of src's own name.
int name_taken(const char* src, const char* dest_dir);

// Copies the link src into dest_dir under its own name, as a link, with its
// time; never replaces anything (-1 with EEXIST_DOS). -1 on DOS.
int copy_link(const char* src, const char* dest_dir);

// Copies (or, when move is non-zero, moves) the file src into the directory
// dest_dir under its own name, through the same never-replacing copy as a
// single file; a link is copied as a link. copy_failed with EEXIST_DOS when
// dest_dir holds that name (nothing is touched); a move that cannot remove
// its source keeps it.
copy_result tree_copy_file(const char* src, const char* dest_dir, int move);

// A handler the copy of one file of a walk calls as its bytes go, with the
// bytes of that file done so far, a few times a second on a file of a
// megabyte or more (as DOS calls its idle hook while it works); null for
// none. DOS's copy, in small chunks of its own, calls none.
void set_tree_progress(void (*handler)(std::uint64_t done));

// The time and, on the host, the mode of a directory, taken before a walk
// fills or empties it and given to its copy once the copy is filled.
struct dir_stamp {
    long long sec, nsec;
    unsigned mode;
    bool taken;
};
void take_dir_stamp(const char* dir, dir_stamp& stamp);
void put_dir_stamp(const char* dir, const dir_stamp& stamp);

// Zero when a search of dir cannot show all its entries (a host directory
// of more entries than a listing holds).
int dir_whole(const char* dir);

}  // namespace bp

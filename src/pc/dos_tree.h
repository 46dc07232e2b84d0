// What a walk over a directory tree needs of DOS beyond the search: links,
// which DOS has none of, and new entries that keep their source's own name
// (on the host its host name, byte for byte, which a typed DOS name or an
// alias would not give back).
#pragma once

namespace bp {

// Non-zero when path names a symbolic link, which a walk copies or removes
// as itself and never goes through (always 0 on DOS).
int is_link(const char* path);

// Makes in the directory dest_dir a directory of the same name as the
// directory src, writable until dir_done_like; its DOS name there goes to
// name (13 bytes). 0 when made; 1 when dest_dir already holds a directory of
// that name (name is set too); -1 with EEXIST_DOS when something else holds
// the name, or with another errno when it cannot be made.
int mkdir_like(const char* src, const char* dest_dir, char* name);

// Non-zero when dest_dir holds an entry of src's own name.
int name_taken(const char* src, const char* dest_dir);

// Copies the link src into dest_dir under its own name, as a link, with its
// time; never replaces anything (-1 with EEXIST_DOS). -1 on DOS.
int copy_link(const char* src, const char* dest_dir);

// Gives the directory dest, which mkdir_like made and the walk has filled,
// the time (filling it gave it the walk's) and on the host the mode of the
// directory src.
void dir_done_like(const char* src, const char* dest);

// Zero when a search of dir cannot show all its entries (a host directory
// of more entries than a listing holds).
int dir_whole(const char* dir);

}  // namespace bp

// Inside of the host's walks: the directories a walk holds open, the
// entries it read in each, and the work on an entry done one step from the
// directory held. Nothing here forms a path below the cursor entry.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "pc/dos.h"
#include "pc/dos_tree.h"

namespace bp::dosfs {

// A directory a walk holds; tree_none for none.
using tree_dir = int;
constexpr tree_dir tree_none = -1;

// errno of an entry that is no longer what the walk read (replaced, or a
// directory swapped for a link): never entered, never acted on.
constexpr int ECHANGED_DOS = 103;
// errno of a directory that cannot go because something is mounted on it.
constexpr int EBUSY_DOS = 102;

enum tree_kind : unsigned char {
    tree_file,     // a regular file
    tree_subdir,   // a directory, never a link to one
    tree_link,     // a symbolic link: copied, moved and removed as itself
    tree_special,  // a pipe, socket or device: no file to copy
    tree_unseen,   // what cannot be looked at (a directory without search right)
};

// An entry of a held directory as the walk read it, looked at once.
struct tree_entry {
    char name[13];    // what the user reads of it: its host name cut to 12
                      // characters of code page 866
    unsigned char kind;
    bool read_only;   // its owner may not write it
    std::uint64_t size;
    int key;          // which entry of its directory
};

struct tree_list {
    tree_entry* list;  // heap block, count records
    int count;
};

// The entry the full DOS path names (the cursor entry of a walk), with its
// directory held in parent; false when path names nothing, or no longer the
// entry the panel listed. tree_let_go(parent) when done.
bool tree_top(const char* path, tree_dir& parent, tree_entry& e);
// The directory a full DOS path names (a walk's destination), held.
tree_dir tree_hold(const char* path);
// The subdirectory e of dir, held while it is still the directory the read
// saw; tree_none with ECHANGED_DOS (a link now, or another entry) or another errno.
tree_dir tree_hold_in(tree_dir dir, const tree_entry& e);
void tree_let_go(tree_dir dir);

// Reads every entry of dir but "." and "..", hidden ones included, in host
// name order, each looked at once; false when it cannot be read. A light
// read takes what the directory says of its files and links (no size, no
// mode: for a delete that need not tell read-only ones apart) and looks
// only at its directories.
bool tree_read(tree_dir dir, tree_list& l, bool light = false);
void tree_free(tree_list& l);

// Removes the file, link or special entry e of dir (0, or -1 with errno).
int tree_unlink(tree_dir dir, const tree_entry& e);
// Removes the empty directory e of dir: never a link that took its name.
int tree_rmdir(tree_dir dir, const tree_entry& e);
// Makes in into a directory of the host name of e, an entry of from,
// writable until put_dir_stamp, held in made_dir. 0 when made; 1 when into
// already holds a directory of that name (held too); -1 with EEXIST_DOS
// when something else holds the name, or another errno.
int tree_make_dir(tree_dir from, const tree_entry& e, tree_dir into, tree_dir& made_dir);
// Removes again the directory of e's name that tree_make_dir made in into.
void tree_unmake_dir(tree_dir from, const tree_entry& e, tree_dir into);
// Copies (move: moves) the file or link e of from into into under its own
// name through the single file's never-replacing copy; a link goes as a
// link. copy_failed with EEXIST_DOS when into holds that name; a move that
// cannot remove its source keeps it. Given later, a move that must copy
// (another file system) leaves its source and its copy unsynced, with the
// source's state in *later (st_ino 0: nothing was put off): the caller
// makes a batch of copies durable at once and then removes their sources.
copy_result tree_copy(tree_dir from, const tree_entry& e, tree_dir into, int move, struct stat* later = nullptr);
// Tells the walk's copy watch that a moved source is about to be looked at again.
void before_source_check();

// Whether the directory inner is the directory outer or lies below it, by
// device and inode of each directory on the way up, whatever drive letters
// name them; false when either is none or outer is a link.
bool tree_inside(const char* inner, const char* outer);

// The time and mode of a directory, taken before a walk fills or empties
// it and given to its copy once the copy is filled.
struct dir_stamp {
    timespec mtime;
    unsigned mode;
    bool taken;
};
void take_dir_stamp(tree_dir dir, dir_stamp& stamp);
void put_dir_stamp(tree_dir dir, const dir_stamp& stamp);

// What the walk read of one entry: its host name and what it was.
struct held_entry {
    std::string host;
    dev_t dev;
    ino_t ino;
};

// The descriptor of a directory held, -1 for none.
int held_fd(tree_dir dir);
// The entry e of a directory held as the read saw it; null when e is not one.
const held_entry* held_entry_of(tree_dir dir, const tree_entry& e);
// Tells the step hook (set_tree_step_hook) of a step about to be taken.
void step(const char* what, const std::string& host);

}  // namespace bp::dosfs

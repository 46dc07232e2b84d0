// Inside of the host's walks: the directories a walk holds open, the
// entries it read in each, and the work on an entry done one step from the
// directory held. Nothing here forms a path below the cursor entry.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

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
// name order, each looked at once; false when it cannot be read. Its
// directories it takes by what the directory says of them (tree_hold_in
// checks that word as it enters one); a light read takes its files and
// links so too (no size, no mode: for a delete that need not tell
// read-only ones apart) and looks at nothing.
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
// A file-size limit fails a write with its error, as in the interpreter,
// instead of ending the shell, while one lives (a walk's copy); the
// shell's own handling comes back after.
class file_limit_ignored {
public:
    file_limit_ignored() {
        struct sigaction ign{};
        ign.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ign, &old_);
    }
    ~file_limit_ignored() { ::sigaction(SIGXFSZ, &old_, nullptr); }
    file_limit_ignored(const file_limit_ignored&) = delete;
    file_limit_ignored& operator=(const file_limit_ignored&) = delete;

private:
    struct sigaction old_;
};

// Copies (move: moves) the file or link e of from into into under its own
// name through the single file's never-replacing copy; a link goes as a
// link. copy_failed with EEXIST_DOS when into holds that name; a move that
// cannot remove its source keeps it. Given later, a move that must copy
// (another file system) leaves its source and its copy unsynced, with the
// source's state in *later (st_ino 0: nothing was put off): the caller
// makes a batch of copies durable at once and then removes their sources.
copy_result tree_copy(tree_dir from, const tree_entry& e, tree_dir into, int move, struct stat* later = nullptr);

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

// What the walk read of one entry: its host name and what it was: its
// device and inode as a look saw them, or, where the walk took the
// directory's own word, dev 0 and the inode the directory names.
struct held_entry {
    std::string host;
    dev_t dev;
    ino_t ino;
};

// How a walk opens a directory one step from the one it holds: never
// through a link.
constexpr int dir_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// An entry as the directory names it.
struct read_name {
    std::string name;
    unsigned char type;  // the directory's own word on what it is (DT_*)
    ino_t ino;           // and on which inode it names
    bool operator<(const read_name& o) const { return name < o.name; }
};
// Adds the names of the directory fd, "." and ".." left out, to names;
// false when it cannot be read. again: the descriptor was read before and
// is read from its start.
bool read_names(int fd, std::vector<read_name>& names, bool again);
// Whether the directory opened one step from the directory fd (st, by
// the entry name) is the one the read named by the inode ino: never one
// swapped in under the walk for it, wherever the file system tells.
bool read_names_opened(int fd, const std::string& name, ino_t ino, const struct stat& st);

// Counts what lies below the directory dir holds (never through a link)
// into total; stopped is asked on this thread only, between entries.
void tree_count(tree_dir dir, tree_totals& total, bool (*stopped)());

// The descriptor of a directory held, -1 for none.
int held_fd(tree_dir dir);
// The device of a directory held, looked at once; 0 when it cannot be.
dev_t held_dev(tree_dir dir);
// The entry e of a directory held as the read saw it; null when e is not one.
const held_entry* held_entry_of(tree_dir dir, const tree_entry& e);
// Tells the step hook (set_tree_step_hook) of a step about to be taken.
void step(const char* what, const std::string& host);
// Whether a test's hook watches the steps.
bool step_watched();

}  // namespace bp::dosfs

// The walks over directory trees, which each machine does its own way: on
// the host by directory descriptors the walk opens itself, one step from
// the one it holds and never through a link, so that a directory another
// program swaps for a link meanwhile is never entered, nothing outside the
// tree can be reached by any race, and no DOS path length limits a walk;
// on DOS by paths of at most 63 characters, as DOS has them. The shell
// names the trees and the destination, and hears of each step through its
// hooks (progress, skips, a stop).
#pragma once
#include <cstdint>

#include "pc/dos.h"

namespace bp {

// Why an entry was left as it was; each is counted and its first name kept.
enum skip_kind {
    skip_exists,     // the destination holds that name: never replaced
    skip_read_only,  // delete and move keep a read-only file
    skip_special,    // a pipe, socket or device is no file to copy
    skip_deep,       // its path would be longer than DOS's 63 characters
    skip_failed,     // DOS refused it: a full disk, a directory not readable, ...
    skip_dir_kept,   // a directory that was not emptied stays
    skip_unseen,     // what cannot be looked at (no search right), or what
                     // changed under the walk (a directory swapped for a link)
    skip_kinds
};

struct tree_totals {
    long files;
    long dirs;
    std::uint64_t bytes;
    long read_only;  // of the files, those whose owner may not write them
                     // (the host's count; DOS never removes them)
};

// What the shell hears of a walk.
struct tree_hooks {
    tree_totals* total;  // a count adds what it finds here
    tree_totals* done;   // a walk adds what it has treated here
    void (*skip)(skip_kind kind, const char* name);
    void (*show)(const char* name, std::uint64_t size);  // before each file
    bool (*stopped)();   // asked between entries: the user stopped it
    // While a move makes a batch of its copies sure on the disk (the host's
    // sync of the destination, before the batch's sources go), with the
    // time it has taken so far: once it takes a moment, a few times a second.
    void (*syncing)(std::uint32_t ms);
};

enum tree_start { tree_started, tree_not_made, tree_into_itself };

// What the walks of a command take from the user's answers.
struct tree_options {
    bool move;           // a copy removes what it has copied
    bool read_only_too;  // read-only files are removed too (on the host)
};

// Counts what lies below the cursor entry of the full DOS path dir (a
// link: one file).
void walk_count(const char* dir, const tree_hooks& h);

// Copies (moves) the cursor entry of the full DOS path src, a directory
// with all it holds or a link as itself: into is true when target is the
// full path of an existing directory to copy it into under its own name,
// false when target is the new directory to make (a link has none). The
// machine refuses a target that lies inside src (tree_into_itself) before
// anything is made. A directory the walk made and put nothing in goes again.
tree_start walk_copy(const char* src, const char* target, bool into, const tree_options& o, const tree_hooks& h);

// Removes everything below the cursor directory of the full DOS path dir,
// then dir itself.
void walk_delete(const char* dir, const tree_options& o, const tree_hooks& h);

// A handler the copy of one file of a walk calls as its bytes go, with the
// bytes of that file done so far, a few times a second on a file of a
// megabyte or more (as DOS calls its idle hook while it works); null for
// none. DOS's copy, in small chunks of its own, calls none.
void set_tree_progress(void (*handler)(std::uint64_t done));

}  // namespace bp

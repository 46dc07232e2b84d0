// Copying and moving one host file so that nothing is ever lost or
// replaced: the copy is written unnamed (or under a hidden temporary name)
// in the destination's directory and given its name only while that name
// is free; a move removes its source only once the copy is complete and the
// source is still the file that was copied.
#pragma once
#include <string>

namespace bp {

// Points a caller may watch: progress, and the moments just before the copy
// gets its name and before a move looks at its source again; and whether
// the user cancelled, asked after every chunk.
struct copy_watch {
    virtual ~copy_watch() = default;
    virtual void copied(long long done, long long total) { (void)done, (void)total; }
    virtual bool cancelled() { return false; }
    virtual void before_link() {}
    virtual void before_source_check() {}
};

struct copy_options {
    bool sync = false;           // the data on the disk before it is named
    copy_watch* watch = nullptr;
};

// Copies the regular host file src to the new host path dest, keeping its
// mode and modification time; false with a message when it fails, when src
// is not a regular file, or when dest exists (it is never replaced).
bool copy_host_file(const std::string& src, const std::string& dest, std::string& error,
                    const copy_options& options = {});

enum class move_outcome { moved, not_copied, source_kept };

// Moves src to dest by a rename where both are on one file system, else by
// a copy followed by the removal of src. not_copied: nothing changed.
// source_kept: the copy is complete at dest but src stays, because it could
// not be removed or has changed since its first byte was read.
move_outcome move_host_file(const std::string& src, const std::string& dest, std::string& error,
                            const copy_options& options = {});

// Whether two host paths name one file (links followed).
bool same_host_file(const std::string& a, const std::string& b);
// Whether the host path names anything (a link counts as itself).
bool host_entry_exists(const std::string& path);
// Whether the host path names something other than a directory.
bool is_host_file(const std::string& path);
// The last name of a host path (the whole path where it has no slash).
std::string name_of(const std::string& path);
// Whether this user may make an entry in the host directory dir.
bool may_make_entry_in(const std::string& dir);

// Removes a temporary file left by a copy that a signal interrupted.
void install_copy_cleanup();

}  // namespace bp

// Inside of the DOS personality: the drive table and the walk from a DOS
// path to the host entry it names. Shared by the DOS services' sources.
#pragma once
#include <sys/stat.h>

#include <string>
#include <vector>

#include "host/dos/dos_machine.h"
#include "host/dos/state_line.h"

namespace bp::dosfs {

// Longest directory getcurdir gives, so that "X:\" and it fit in 63
// characters and a 64-byte buffer.
constexpr std::size_t dir_max = 60;

std::string host_join(const std::string& root, const std::vector<std::string>& comps);
inline std::string host_join(int d, const std::vector<std::string>& comps) {
    return host_join(the_machine().drives[d].root, comps);
}
bool is_dir(const std::string& host);

// What a DOS path names. The last component is looked up but need not exist
// (it may be a name to create); every component before it must be a
// directory.
struct resolved {
    int drive = 0;
    std::vector<std::string> dir;  // host names of the directory holding last
    std::string last;              // last component as typed; empty when the
                                   // path names the directory itself
    bool found = false;            // last names an existing entry
    bool stale = false;            // last is a DOS name handed out for an
                                   // entry that has gone or been replaced
    std::string host_last;         // its host name, when found
    name_identity identity;        // what a bound name was listed for
    std::string host() const;      // host path of the whole
};

// False with a DOS errno when a drive or directory on the way is missing.
bool resolve(const char* path, resolved& r);
// Drive a path names (explicit letter or the current one); -1 when invalid.
int drive_of(const char* path);

// The DOS form of a directory below a drive's root, without leading
// backslash; returns how many components could be named (all, on success).
std::size_t dos_form(int d, const std::vector<std::string>& comps, std::string& out);

// The real path of a host directory, symbolic links resolved; empty when
// it is no directory.
std::string real_dir(const std::string& path);
// The host names below root that lead to dir; false when root does not
// contain dir.
bool steps_below(const std::string& root, const std::string& dir, std::vector<std::string>& comps);
// Moves a drive's current directory up until it exists and can be named
// within the DOS limit, its DOS form in form; true when nothing had to move.
bool settle_cwd(int d, std::string& form);

// The host name a new DOS name is made under ("as typed", trailing dots
// dropped as DOS drops them); false when DOS refuses the name.
bool new_host_name(const std::string& typed_cp866, std::string& host);

// The host name an entry (from) gets when renamed, moved or copied to the
// DOS path to: its own host name where to is its own DOS name in another
// directory; otherwise the name as typed. False when DOS refuses the name.
bool new_name_for(const resolved& from, const resolved& to, std::string& name);

// Attribute bits of a host entry from its name and stat.
unsigned char host_attrib(const std::string& host_name, const struct stat& st);

int fail(int dos_errno);  // sets errno, returns -1

// The drives as lines of the machine's state ("current" letter; "drive"
// letter root cwd), and one line back: false when it is not a drive line,
// names a drive twice or a path with a step out of its place.
void drive_lines(std::vector<state_line>& out);
bool take_drive_line(const state_line& line);

}  // namespace bp::dosfs

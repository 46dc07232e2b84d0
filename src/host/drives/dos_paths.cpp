// The walk of DOS paths over the host: a DOS path to the host entry it
// names, step by step through the listings, and a host path back to its
// DOS form.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "host/names/dos_bindings.h"
#include "host/drives/dos_drives.h"
#include "host/dos/dos_host.h"
#include "host/names/dos_names.h"
#include "host/text/cp866_text.h"
#include "pc/dos.h"

namespace bp {
namespace dosfs {

// A slash goes in only where one is missing, so "/" with "a" gives "/a" and "/srv" with "a", "b"
// gives "/srv/a/b". No components leave the root as it is.
std::string host_join(const std::string& root, const std::vector<std::string>& comps) {
    std::string out = root;
    for (const std::string& c : comps) {
        if (out.empty() || out.back() != '/') out += '/';
        out += c;
    }
    return out;
}

bool is_dir(const std::string& host) {
    struct stat st;
    return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int fail(int dos_errno) {
    errno = dos_errno;
    return -1;
}

// For an entry not found, the host name is made from the typed one, and the outcome of
// new_host_name is not passed on: a name it refuses leaves just the directory and a slash. That is
// why mkdir and fopen test the name themselves before they use this path.
std::string resolved::host() const {
    std::string d = host_join(drive, dir);
    if (last.empty()) return d;
    std::string name;
    if (found)
        name = host_last;
    else
        new_host_name(last, name);
    if (d.back() != '/') d += '/';
    return d + name;
}

namespace {

bool drive_letter(const char* p) {
    return p[0] && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

// One step down (or up) from a directory; false when it leads nowhere.
bool step(int d, std::vector<std::string>& comps, const std::string& part) {
    if (part == ".") return true;
    // Going up drops the last name walked, without asking the host. After a step through a link to
    // a directory, ".." therefore returns to where the link stands, not to the parent of its
    // target.
    if (part == "..") {
        if (!comps.empty()) comps.pop_back();  // a root is its own parent
        return true;
    }
    std::string here = host_join(d, comps);
    auto listing = list_dir(here);
    if (!listing) return false;
    name_lookup e = find_entry(here, *listing, part);
    if (!e.found || !is_dir(host_join(here, {e.host}))) return false;
    comps.push_back(e.host);
    return true;
}

}  // namespace

// Clearing bit 0x20 folds case: 'c' (0x63) becomes 'C' (0x43), giving drive 2. A path without a
// letter means the current drive; a null path or an unmounted drive gives -1, which must not be
// used as an index.
int drive_of(const char* path) {
    if (!path) return -1;
    int d = the_machine().current_drive;
    if (drive_letter(path)) d = (path[0] & ~0x20) - 'A';
    return the_machine().drives[d].mounted ? d : -1;
}

// True means that the directory part exists, not that the entry does: a missing last name still
// succeeds, with found false, so that callers can create it. An empty last means the path named a
// directory as a whole.
bool resolve(const char* path, resolved& r) {
    r = resolved{};
    if (!path) return fail(ENOPATH_DOS), false;
    r.drive = drive_of(path);
    if (r.drive < 0) return fail(ENODEV_DOS), false;
    std::string s = drive_letter(path) ? path + 2 : path;
    for (char& c : s)
        if (c == '/') c = '\\';
    // Each drive has its own current directory, so "C:X" starts from that of C and "C:\X" from its
    // root.
    if (s.empty() || s[0] != '\\') r.dir = the_machine().drives[r.drive].cwd;

    std::vector<std::string> parts;
    std::stringstream in(s);
    for (std::string p; std::getline(in, p, '\\');)
        if (!p.empty()) parts.push_back(p);
    // The empty test comes first because s.back() needs a character, and "C:" leaves none. "\A\B"
    // walks A and keeps B as the last name; "\A\B\" walks both.
    bool names_dir = parts.empty() || s.back() == '\\' || parts.back() == "." ||
                     parts.back() == "..";
    std::size_t walk = names_dir ? parts.size() : parts.size() - 1;
    for (std::size_t i = 0; i < walk; ++i)
        if (!step(r.drive, r.dir, parts[i])) return fail(ENOPATH_DOS), false;

    std::string here = host_join(r.drive, r.dir);
    if (names_dir) {
        // With no steps walked, nothing has yet checked that the current directory still exists on
        // the host.
        if (!is_dir(here)) return fail(ENOPATH_DOS), false;
        r.found = true;
        return true;
    }
    r.last = parts.back();
    // A name the search handed out needs no listing: a walk over a directory
    // it is emptying would otherwise read it again for every entry.
    name_lookup e;
    if (!find_bound_entry(here, r.last, e)) {
        auto listing = list_dir(here);
        if (!listing) return fail(ENOPATH_DOS), false;
        e = find_entry(here, *listing, r.last);
    }
    r.found = e.found;
    r.stale = e.stale;
    r.host_last = e.host;
    r.identity = e.identity;
    return true;
}

// Returns how many components got a DOS name; out holds the form of just those. The form is
// complete only when the count equals comps.size(), which callers must compare.
std::size_t dos_form(int d, const std::vector<std::string>& comps, std::string& out) {
    out.clear();
    std::vector<std::string> up;
    for (const std::string& c : comps) {
        std::string here = host_join(d, up), dos;
        auto listing = list_dir(here);
        if (!listing || !dos_name_of(here, *listing, c, dos)) return up.size();
        if (!up.empty()) out += '\\';
        out += dos;
        up.push_back(c);
    }
    return up.size();
}

bool new_host_name(const std::string& typed, std::string& host) {
    std::string name = typed;
    while (name.size() > 1 && name.back() == '.' && name != "..") name.pop_back();
    // A hidden name, where the panel shows them: a dot, then a name.
    bool dotted = the_machine().dot_names && name.size() > 1 && name[0] == '.';
    // Only the part after the leading dot is checked, but the dot stays in the host name: with
    // dot_names set, ".ABC" is checked as "ABC" and made as ".ABC".
    if (!valid_new_name(dotted ? name.substr(1) : name)) return false;
    host = cp866_to_utf8(name);
    return true;
}

std::string real_dir(const std::string& path) {
    char buf[PATH_MAX];
    if (!::realpath(path.c_str(), buf) || !is_dir(buf)) return {};
    return buf;
}

// Host names below root that lead to dir, when root contains dir.
bool steps_below(const std::string& root, const std::string& dir, std::vector<std::string>& comps) {
    comps.clear();
    std::string r = root == "/" ? "" : root;
    if (dir.compare(0, r.size(), r) != 0) return false;
    // The prefix must end at a whole name: "/data" does not contain "/database", where the next
    // character is 'b'.
    if (dir.size() > r.size() && dir[r.size()] != '/') return false;
    std::stringstream in(dir.substr(r.size()));
    for (std::string p; std::getline(in, p, '/');)
        if (!p.empty()) comps.push_back(p);
    return true;
}

}  // namespace dosfs

using namespace dosfs;

bool dos_path_of_host(const std::string& host, std::string& dos) {
    // Only the directory goes through realpath; the last name is kept, so a link is shown under
    // its own name. The first mounted drive that gives a full form of at most 60 characters, not
    // counting the "C:\", is chosen.
    std::string real = real_dir(host.substr(0, host.rfind('/') + 1));
    std::string file = host.substr(host.rfind('/') + 1);
    if (real.empty()) return false;
    for (int d = 0; d < drive_count; ++d) {
        std::vector<std::string> comps;
        if (!the_machine().drives[d].mounted || !steps_below(the_machine().drives[d].root, real, comps)) continue;
        comps.push_back(file);
        std::string form;
        if (dos_form(d, comps, form) != comps.size() || form.size() > 60) continue;
        dos = std::string(1, static_cast<char>('A' + d)) + ":\\" + form;
        return true;
    }
    return false;
}

bool dos_host_path(const char* dos_path, std::string& host) {
    resolved r;
    // Only what exists: callers that make a new entry resolve its directory.
    if (!resolve(dos_path, r) || (!r.found && !r.last.empty())) return false;
    host = r.host();
    return true;
}

// The caller owns the descriptor returned. Identity is compared on the opened descriptor rather
// than on the path, so a file put under the name in between is refused as not found.
int dos_open_entry(const char* dos_path, int flags, std::string& host) {
    resolved r;
    if (!resolve(dos_path, r)) return -1;
    if (!r.found || r.last.empty()) return fail(ENOENT_DOS);
    host = r.host();
    int fd = ::open(host.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return fail(ENOENT_DOS);
    struct stat st;
    if (r.identity.bound && (::fstat(fd, &st) != 0 || st.st_dev != r.identity.dev || st.st_ino != r.identity.ino)) {
        ::close(fd);
        return fail(ENOENT_DOS);
    }
    return fd;
}

}  // namespace bp

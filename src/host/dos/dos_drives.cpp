// Drives, current directories and the walk of DOS paths over the host.
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "host/dos/dos_bindings.h"
#include "host/dos/dos_drives.h"
#include "host/dos/dos_host.h"
#include "host/dos/dos_names.h"
#include "host/dos/cp866_text.h"
#include "pc/dos.h"

namespace bp {
namespace dosfs {

// Puts one slash between parts and never doubles it: root "/" with {"home"} gives "/home", and
// "/data" with {"a", "b"} gives "/data/a/b". With no components the root comes back unchanged,
// whether or not it ends in a slash.
std::string host_join(const std::string& root, const std::vector<std::string>& comps) {
    std::string out = root;
    for (const std::string& c : comps) {
        if (out.empty() || out.back() != '/') out += '/';
        out += c;
    }
    return out;
}

// stat follows symbolic links, so a link to a directory counts as one. Any failure, such as a
// missing name or no permission on the way, reads as no directory.
bool is_dir(const std::string& host) {
    struct stat st;
    return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int fail(int dos_errno) {
    errno = dos_errno;
    return -1;
}

// Builds the path in one of three ways: the directory alone when the path named a directory, the
// listed host name when the entry exists, and otherwise the name a new entry would be made under.
// A name that new_host_name refuses leaves name empty, so the result is then the directory with a
// trailing slash.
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
    if (part == "..") {
        if (!comps.empty()) comps.pop_back();  // a root is its own parent
        return true;
    }
    // The typed part is a DOS name, perhaps an alias or in another case, so it is looked up in the
    // listing rather than joined to the path. What goes into comps is the host name found, which
    // keeps comps usable with host_join.
    std::string here = host_join(d, comps);
    auto listing = list_dir(here);
    if (!listing) return false;
    name_lookup e = find_entry(here, *listing, part);
    if (!e.found || !is_dir(host_join(here, {e.host}))) return false;
    comps.push_back(e.host);
    return true;
}

}  // namespace

// Gives 0 for A, 2 for C. Clearing bit 0x20 folds the letter to upper case ('c' 0x63 becomes 'C'
// 0x43), which works because drive_letter has already admitted letters only. A drive that is not
// mounted gives -1, also when it is the current one.
int drive_of(const char* path) {
    if (!path) return -1;
    int d = the_machine().current_drive;
    if (drive_letter(path)) d = (path[0] & ~0x20) - 'A';
    return the_machine().drives[d].mounted ? d : -1;
}

// Walks every component but the last through step, then looks the last one up. A missing last
// component is no error: the result is true with found false, so that callers can create it.
// Errors are left for a missing drive or a directory on the way that cannot be entered or listed.
bool resolve(const char* path, resolved& r) {
    r = resolved{};
    if (!path) return fail(ENOPATH_DOS), false;
    r.drive = drive_of(path);
    if (r.drive < 0) return fail(ENODEV_DOS), false;
    std::string s = drive_letter(path) ? path + 2 : path;
    for (char& c : s)
        if (c == '/') c = '\\';
    // Without a leading backslash the walk starts at that drive's own current directory, so "D:X"
    // depends on D's directory even while C is current.
    if (s.empty() || s[0] != '\\') r.dir = the_machine().drives[r.drive].cwd;

    std::vector<std::string> parts;
    std::stringstream in(s);
    for (std::string p; std::getline(in, p, '\\');)
        if (!p.empty()) parts.push_back(p);
    // Such a path can only mean a directory, so all its parts are walked and last stays empty.
    // Testing parts.empty() first also keeps s.back() from being called on an empty string, as
    // with "C:".
    bool names_dir = parts.empty() || s.back() == '\\' || parts.back() == "." ||
                     parts.back() == "..";
    // "\A\B" walks A and leaves B as last; "\A\B\" walks both.
    std::size_t walk = names_dir ? parts.size() : parts.size() - 1;
    for (std::size_t i = 0; i < walk; ++i)
        if (!step(r.drive, r.dir, parts[i])) return fail(ENOPATH_DOS), false;

    std::string here = host_join(r.drive, r.dir);
    if (names_dir) {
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

// Each component is named from the listing of its own parent, so up grows by one host name per
// round. On failure the return value is the index of the component that could not be named, and
// out holds the DOS form of those before it. Callers must compare the result with comps.size()
// before they use out as the whole path.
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
    // Only the part after a leading dot is held to the DOS rule: where dot names are shown,
    // ".PROFILE" is checked as "PROFILE". host is left as it was when the name is refused.
    if (!valid_new_name(dotted ? name.substr(1) : name)) return false;
    host = cp866_to_utf8(name);
    return true;
}

namespace {

// Moves a drive's current directory up until it exists and can be named
// within the DOS limit; true when nothing had to move.
bool settle_cwd(int d, std::string& form) {
    // A reference into the machine, so the shortening below changes the drive's real current
    // directory.
    auto& cwd = the_machine().drives[d].cwd;
    bool ok = true;
    for (;;) {
        std::size_t named = dos_form(d, cwd, form);
        if (named == cwd.size() && is_dir(host_join(d, cwd)) && form.size() <= dir_max)
            return ok;
        ok = false;
        if (cwd.empty()) {
            form.clear();
            return false;  // the root itself is gone
        }
        // Cuts back to the part that could be named, but always by at least one component, which
        // makes the loop end. With three components of which one could be named, one stays; with
        // all three named but the form too long or the directory gone, two stay.
        cwd.resize(std::min(named, cwd.size() - 1));
    }
}

std::string real_dir(const std::string& path) {
    char buf[PATH_MAX];
    if (!::realpath(path.c_str(), buf) || !is_dir(buf)) return {};
    return buf;
}

// Host names below root that lead to dir, when root contains dir.
bool below(const std::string& root, const std::string& dir, std::vector<std::string>& comps) {
    comps.clear();
    // The root "/" becomes empty so that the test for a following slash works for it too.
    std::string r = root == "/" ? "" : root;
    if (dir.compare(0, r.size(), r) != 0) return false;
    // The prefix must end at a component boundary: root "/home" contains "/home/u" but not
    // "/homer".
    if (dir.size() > r.size() && dir[r.size()] != '/') return false;
    std::stringstream in(dir.substr(r.size()));
    for (std::string p; std::getline(in, p, '/');)
        if (!p.empty()) comps.push_back(p);
    return true;
}

}  // namespace
// The current directory is written as an absolute path counted from the drive's root, so a drive
// standing at its root gives "/" and one in {"home", "u"} gives "/home/u". take_drive_line splits
// it back into components.
void drive_lines(std::vector<state_line>& out) {
    const dos_machine& m = the_machine();
    out.push_back({"current", {std::string(1, static_cast<char>('A' + m.current_drive))}});
    for (int d = 0; d < drive_count; ++d)
        if (m.drives[d].mounted)
            out.push_back({"drive", {std::string(1, static_cast<char>('A' + d)), m.drives[d].root,
                                     host_join("/", m.drives[d].cwd)}});
}

bool take_drive_line(const state_line& line) {
    const auto& w = line.words;
    if (w.empty() || w[0].size() != 1 || w[0][0] < 'A' || w[0][0] > 'Z') return false;
    dos_machine& m = the_machine();
    int d = w[0][0] - 'A';
    // Taken without asking whether the drive is mounted, because drive_lines puts this line ahead
    // of the drive lines.
    if (line.kind == "current" && w.size() == 1) {
        m.current_drive = d;
        return true;
    }
    drive& dr = m.drives[d];
    std::vector<std::string> root_steps;
    // The components of the root are thrown away; the call only checks its form. The mounted test
    // is what refuses a second line for the same letter.
    if (line.kind != "drive" || w.size() != 3 || dr.mounted || !host_steps(w[1], root_steps) ||
        !host_steps(w[2], dr.cwd))
        return false;
    dr.mounted = true;
    dr.root = w[1];
    return true;
}

}  // namespace dosfs

using namespace dosfs;

// Reads the table "X=/dir;Y=/dir" into a local array, swaps it into the machine once everything
// has been checked, then picks the current drive and directory from launch_dir. An empty text
// means C on the host root, and empty items between semicolons are skipped.
bool dos_setup(const std::string& text, const std::string& launch_dir, std::string& error) {
    drive table[drive_count];
    std::stringstream in(text.empty() ? std::string("C=/") : text);
    for (std::string item; std::getline(in, item, ';');) {
        if (item.empty()) continue;
        char letter = item[0] & ~0x20;
        if (item.size() < 3 || item[1] != '=' || letter < 'A' || letter > 'Z') {
            error = "drive table: \"" + item + "\" is not of the form X=/directory";
            return false;
        }
        drive& dr = table[letter - 'A'];
        if (dr.mounted) {
            error = std::string("drive table: drive ") + letter + ": is given twice";
            return false;
        }
        std::string dir = item.substr(2);
        if (dir[0] != '/') {
            error = std::string("drive table: the directory of ") + letter + ": must be absolute";
            return false;
        }
        // The root is stored with its links resolved, as start is below, so that the two can be
        // compared as plain strings.
        dr.root = real_dir(dir);
        if (dr.root.empty()) {
            error = std::string("drive ") + letter + ": no such directory: " + dir;
            return false;
        }
        dr.mounted = true;
    }
    if (std::none_of(std::begin(table), std::end(table), [](const drive& d) { return d.mounted; })) {
        error = "drive table: no drive given";
        return false;
    }
    std::string start = real_dir(launch_dir);
    if (start.empty()) {
        error = "cannot reach the start directory " + launch_dir;
        return false;
    }

    // All checks that can fail on bad input stand before this point, so a refused table leaves the
    // machine as it was.
    reset_machine();
    dos_machine& m = the_machine();
    for (int d = 0; d < drive_count; ++d) m.drives[d] = table[d];

    int best = -1;
    std::vector<std::string> comps;
    // Takes the drive with the longest root that contains the start directory, which gives the
    // shortest DOS path. With C=/ and D=/home, a start in /home/u lands on D with {"u"} as its
    // directory. On equal roots the lower letter wins.
    for (int d = 0; d < drive_count; ++d) {
        std::vector<std::string> c;
        if (m.drives[d].mounted && below(m.drives[d].root, start, c) &&
            (best < 0 || m.drives[d].root.size() > m.drives[best].root.size())) {
            best = d;
            comps = c;
        }
    }
    if (best >= 0) {
        std::string form;
        if (dos_form(best, comps, form) == comps.size() && form.size() <= dir_max) {
            m.drives[best].cwd = comps;
            m.current_drive = best;
            return true;
        }
    }
    // Not nameable in DOS form: the start directory becomes a drive of its own.
    for (int d = 2; d < drive_count; ++d) {
        if (m.drives[d].mounted) continue;
        m.drives[d].mounted = true;
        m.drives[d].root = start;
        m.current_drive = d;
        return true;
    }
    // No letter from C on was free; the drives are cleared so that a failed setup leaves none
    // mounted.
    for (drive& d : m.drives) d = drive{};
    error = "no free drive letter for the start directory " + start;
    return false;
}

bool dos_path_of_host(const std::string& host, std::string& dos) {
    // Only the directory part is resolved, so a file that is itself a symbolic link keeps its own
    // name. A host path without a slash leaves an empty directory part and fails.
    std::string real = real_dir(host.substr(0, host.rfind('/') + 1));
    std::string file = host.substr(host.rfind('/') + 1);
    if (real.empty()) return false;
    for (int d = 0; d < drive_count; ++d) {
        std::vector<std::string> comps;
        if (!the_machine().drives[d].mounted || !below(the_machine().drives[d].root, real, comps)) continue;
        comps.push_back(file);
        std::string form;
        // A drive that cannot name every component, or only with a form that is too long, is
        // passed over; the first one in letter order that can wins.
        if (dos_form(d, comps, form) != comps.size() || form.size() > 60) continue;
        dos = std::string(1, static_cast<char>('A' + d)) + ":\\" + form;
        return true;
    }
    return false;
}

int getdisk() { return the_machine().current_drive; }

int setdisk(int d) {
    // DOS ignores a drive that is not there and always reports LASTDRIVE.
    dos_machine& m = the_machine();
    if (d >= 0 && d < drive_count && m.drives[d].mounted) m.current_drive = d;
    return drive_count;
}

int getcurdir(int drive, char* dir) {
    // Here 0 means the current drive and 1 means A, whereas getdisk and setdisk count A as 0.
    int d = drive == 0 ? the_machine().current_drive : drive - 1;
    if (d < 0 || d >= drive_count || !the_machine().drives[d].mounted) return fail(ENODEV_DOS);
    std::string form;
    bool ok = settle_cwd(d, form);
    // settle_cwd returns a form of at most dir_max characters, so dir needs room for 61 bytes. It
    // is filled even when the call then fails, with the directory the drive was moved up to.
    std::memcpy(dir, form.c_str(), form.size() + 1);
    return ok ? 0 : fail(ENOPATH_DOS);
}

int chdir(const char* path) {
    resolved r;
    if (!path || !*path) return fail(ENOPATH_DOS);
    if (!resolve(path, r)) return -1;
    if (!r.found) return fail(ENOPATH_DOS);
    std::vector<std::string> comps = r.dir;
    // last is empty when the path named a directory outright, as "..", and r.dir is then already
    // the whole target.
    if (!r.last.empty()) comps.push_back(r.host_last);
    std::string form;
    std::string host = host_join(r.drive, comps);
    if (!is_dir(host) || dos_form(r.drive, comps, form) != comps.size() || form.size() > dir_max)
        return fail(ENOPATH_DOS);
    // A directory the user may not search holds nothing reachable: it is
    // not entered (one that cannot be read is, and shows the way out).
    if (::access(host.c_str(), X_OK) != 0) return fail(EACCES_DOS);
    // Only that drive's directory changes; chdir to a path on D does not make D current.
    the_machine().drives[r.drive].cwd = comps;
    return 0;
}

void getdfree(unsigned char drive, dfree* df) {
    *df = dfree{};
    int d = drive == 0 ? the_machine().current_drive : drive - 1;
    struct statvfs vfs;
    if (d < 0 || d >= drive_count || !the_machine().drives[d].mounted ||
        ::statvfs(the_machine().drives[d].root.c_str(), &vfs) != 0) {
        // The failure mark: callers see 0xFFFF sectors per cluster, with the other fields zero.
        df->df_sclus = 0xFFFF;
        return;
    }
    // The cluster is the smallest power of two from 512 bytes that lets the
    // whole drive fit 65535 clusters, so the products stay within one cluster
    // of the true sizes. Sectors are 512 bytes until a cluster would need
    // more than 32768 of them; then the sector grows instead.
    std::uint64_t total = static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize;
    std::uint64_t avail = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    std::uint64_t cluster = 512;
    while (total / cluster > 65535) cluster *= 2;
    std::uint64_t bsec = 512;
    while (cluster / bsec > 32768) bsec *= 2;
    // For a drive of 2^40 bytes, clusters of 2^24 would give 65536, one too many, so the cluster
    // is 2^25 and the total 32768. That cluster would be 65536 sectors of 512 bytes, so the sector
    // becomes 1024 bytes and the cluster 32768 sectors.
    df->df_bsec = static_cast<std::uint16_t>(bsec);
    df->df_sclus = static_cast<std::uint16_t>(cluster / bsec);
    df->df_total = static_cast<std::uint16_t>(total / cluster);
    df->df_avail = static_cast<std::uint16_t>(std::min(avail, total) / cluster);
}

bool dos_host_path(const char* dos_path, std::string& host) {
    resolved r;
    // Only what exists: callers that make a new entry resolve its directory.
    if (!resolve(dos_path, r) || (!r.found && !r.last.empty())) return false;
    host = r.host();
    return true;
}

int dos_open_entry(const char* dos_path, int flags, std::string& host) {
    resolved r;
    if (!resolve(dos_path, r)) return -1;
    if (!r.found || r.last.empty()) return fail(ENOENT_DOS);
    host = r.host();
    int fd = ::open(host.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return fail(ENOENT_DOS);
    struct stat st;
    // A bound name stands for the very entry it was listed for. Comparing device and inode of the
    // open descriptor, not of the path, means the file checked is the file returned, even if the
    // name was replaced in between.
    if (r.identity.bound && (::fstat(fd, &st) != 0 || st.st_dev != r.identity.dev || st.st_ino != r.identity.ino)) {
        ::close(fd);
        return fail(ENOENT_DOS);
    }
    return fd;
}

std::string dos_host_cwd() {
    int d = the_machine().current_drive;
    std::string form;
    // Settled first, so that a current directory deleted meanwhile gives its nearest usable
    // parent. The result is ignored: if the root itself is gone, its path is still returned.
    settle_cwd(d, form);
    return host_join(d, the_machine().drives[d].cwd);
}

}  // namespace bp

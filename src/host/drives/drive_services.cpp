// The seam's drive services on the host: the current drive, a drive's
// current directory, changing it, and the free space.
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "host/dos/dos_host.h"
#include "pc/dos.h"

namespace bp {

using namespace dosfs;

int getdisk() { return the_machine().current_drive; }

int setdisk(int d) {
    // DOS ignores a drive that is not there and always reports LASTDRIVE.
    dos_machine& m = the_machine();
    if (d >= 0 && d < drive_count && m.drives[d].mounted) m.current_drive = d;
    return drive_count;
}

int getcurdir(int drive, char* dir) {
    int d = drive == 0 ? the_machine().current_drive : drive - 1;
    if (d < 0 || d >= drive_count || !the_machine().drives[d].mounted) return fail(ENODEV_DOS);
    std::string form;
    bool ok = settle_cwd(d, form);
    std::memcpy(dir, form.c_str(), form.size() + 1);
    return ok ? 0 : fail(ENOPATH_DOS);
}

int chdir(const char* path) {
    resolved r;
    if (!path || !*path) return fail(ENOPATH_DOS);
    if (!resolve(path, r)) return -1;
    if (!r.found) return fail(ENOPATH_DOS);
    std::vector<std::string> comps = r.dir;
    if (!r.last.empty()) comps.push_back(r.host_last);
    std::string form;
    std::string host = host_join(r.drive, comps);
    if (!is_dir(host) || dos_form(r.drive, comps, form) != comps.size() || form.size() > dir_max)
        return fail(ENOPATH_DOS);
    // A directory the user may not search holds nothing reachable: it is
    // not entered (one that cannot be read is, and shows the way out).
    if (::access(host.c_str(), X_OK) != 0) return fail(EACCES_DOS);
    the_machine().drives[r.drive].cwd = comps;
    return 0;
}

void getdfree(unsigned char drive, dfree* df) {
    *df = dfree{};
    int d = drive == 0 ? the_machine().current_drive : drive - 1;
    struct statvfs vfs;
    if (d < 0 || d >= drive_count || !the_machine().drives[d].mounted ||
        ::statvfs(the_machine().drives[d].root.c_str(), &vfs) != 0) {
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
    df->df_bsec = static_cast<std::uint16_t>(bsec);
    df->df_sclus = static_cast<std::uint16_t>(cluster / bsec);
    df->df_total = static_cast<std::uint16_t>(total / cluster);
    df->df_avail = static_cast<std::uint16_t>(std::min(avail, total) / cluster);
}
}  // namespace bp

// The host name an entry gets when DOS renames, moves or copies it: its own
// host name where the DOS name given names the entry itself (its alias, or
// its name in any case into another directory), else the name as typed.
#include <string>

#include "host/dos/dos_host.h"
#include "host/drives/dos_drives.h"
#include "host/names/dos_names.h"
#include "host/text/cp866_text.h"

namespace bp {

namespace dosfs {

namespace {

bool case_variant(const std::string& typed_cp866, const std::string& host) {
    std::string host_866;
    return utf8_to_cp866(host, host_866) && upper_866(host_866) == upper_866(typed_cp866);
}

}  // namespace

// The host name an entry gets when it is renamed, moved or copied to the
// DOS path to.
bool new_name_for(const resolved& from, const resolved& to, std::string& name) {
    bool same_dir = to.drive == from.drive && to.dir == from.dir;
    if (same_dir) {
        // The entry's own name given back: in another case it is a case-only
        // rename, as an alias or the host name itself it names the entry.
        if (to.found && to.host_last == from.host_last && !case_variant(to.last, from.host_last)) {
            name = from.host_last;
            return true;
        }
        return new_host_name(to.last, name);
    }
    // Into another directory under the entry's own DOS name (any case, or
    // its alias): the new entry gets the host name, byte for byte.
    auto listing = list_dir(host_join(from.drive, from.dir));
    if (listing) {
        name_lookup e = find_entry(host_join(from.drive, from.dir), *listing, to.last);
        if (e.found && e.host == from.host_last) {
            name = from.host_last;
            return true;
        }
    }
    return new_host_name(to.last, name);
}

}  // namespace dosfs

using namespace dosfs;

bool dos_copy_target(const char* src, const char* dest, std::string& src_host, std::string& dest_host) {
    resolved from, to;
    if (!resolve(src, from) || !from.found || from.last.empty()) return false;
    if (!resolve(dest, to)) return false;
    src_host = from.host();
    std::string name;
    if (to.found && is_dir(to.host())) {
        dest_host = host_join(to.host(), {from.host_last});
    } else if (to.found) {
        dest_host = to.host();  // an existing file: the copy refuses it
    } else if (new_name_for(from, to, name)) {
        dest_host = host_join(host_join(to.drive, to.dir), {name});
    } else {
        return false;
    }
    return true;
}

}  // namespace bp

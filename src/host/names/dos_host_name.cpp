// The host name behind a listed DOS name, for the info pane, and the host
// entry it was listed for, for the cursor across a rename.
#include "pc/dos.h"

#include <cstring>
#include <string>

#include "host/names/dos_bindings.h"
#include "host/dos/dos_host.h"
#include "host/names/dos_names.h"
#include "pc/cp866.h"

namespace bp {

namespace {

// Every character shows as one cell: what code page 866 lacks, and the
// control characters a host name may hold (a line break would move the
// console's cursor), as '?'.
std::string readable_866(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = utf8_next(utf8, i);
        int b = c < 0x20 || c == 0x7F ? -1 : cp866_from_unicode(c);
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

// The binding of a name the last search of the current directory gave.
const dosfs::binding* binding_of(const char* dos_name) {
    using namespace dosfs;
    const dos_machine& m = the_machine();
    std::string dir = host_join(m.current_drive, m.drives[m.current_drive].cwd);
    return bound(dir, upper_866(dos_name));
}

}  // namespace

bool entry_identity(const char* dos_name, entry_id& id) {
    if (!dos_name || !*dos_name || std::strcmp(dos_name, "..") == 0) return false;
    const dosfs::binding* b = binding_of(dos_name);
    if (!b) return false;
    id = {static_cast<std::uint64_t>(b->dev), static_cast<std::uint64_t>(b->ino)};
    return true;
}

void host_name(const char* dos_name, char* out, int out_size) {
    if (out_size <= 0) return;
    std::string shown = dos_name ? dos_name : "";
    if (!shown.empty() && shown != "." && shown != "..") {
        if (const dosfs::binding* b = binding_of(shown.c_str())) shown = readable_866(b->host);
    }
    std::size_t n = shown.size() < static_cast<std::size_t>(out_size) ? shown.size() : static_cast<std::size_t>(out_size) - 1;
    std::memcpy(out, shown.data(), n);
    out[n] = '\0';
}

}  // namespace bp

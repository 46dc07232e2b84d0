// The host name behind a listed DOS name, for the info pane.
#include "pc/dos.h"

#include <cstring>
#include <string>

#include "host/dos/dos_bindings.h"
#include "host/dos/dos_host.h"
#include "host/dos/dos_names.h"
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

}  // namespace

void host_name(const char* dos_name, char* out, int out_size) {
    if (out_size <= 0) return;
    std::string shown = dos_name ? dos_name : "";
    if (!shown.empty() && shown != "." && shown != "..") {
        using namespace dosfs;
        const dos_machine& m = the_machine();
        std::string dir = host_join(m.current_drive, m.drives[m.current_drive].cwd);
        if (const binding* b = bound(dir, upper_866(shown))) shown = readable_866(b->host);
    }
    std::size_t n = shown.size() < static_cast<std::size_t>(out_size) ? shown.size() : static_cast<std::size_t>(out_size) - 1;
    std::memcpy(out, shown.data(), n);
    out[n] = '\0';
}

}  // namespace bp

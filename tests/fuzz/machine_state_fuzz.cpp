// The machine's state handed back by the interpreter, any text. Properties:
// - a text refused leaves the machine exactly as it was;
// - a text loaded gives a machine whose current drive is mounted, whose
//   roots, current directories and host names are absolute paths and plain
//   names (nothing climbs out of a drive), whose aliases and bindings are of
//   directories inside its drives, whose aliases are DOS names given to one
//   host name each; and its own state loads again to the same machine.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "dos_name_form.h"
#include "fuzz_check.h"
#include "host/dos/dos_machine.h"
#include "host/dos/machine_state.h"

namespace {

using namespace bp::dosfs;

// The machine each input is loaded over: drives, an alias and a binding.
const std::string start_state =
    "bluepanel-dos 2\n"
    "current C\n"
    "drive C / /tmp\n"
    "drive D /tmp /\n"
    "alias /tmp long%20name.txt LONGNA~1.TXT\n"
    "bound /tmp LONGNA~1.TXT long%20name.txt 64769 1234\n";

bool inside_drives(const dos_machine& m, const std::string& dir) {
    for (const drive& d : m.drives) {
        if (!d.mounted) continue;
        if (d.root == "/" || dir == d.root || dir.compare(0, d.root.size() + 1, d.root + "/") == 0) return true;
    }
    return false;
}

void check_machine(const dos_machine& m) {
    std::vector<std::string> steps;
    FUZZ_CHECK(m.current_drive >= 0 && m.current_drive < drive_count && m.drives[m.current_drive].mounted);
    for (const drive& d : m.drives) {
        if (!d.mounted) continue;
        FUZZ_CHECK(host_steps(d.root, steps));
        for (const std::string& c : d.cwd) FUZZ_CHECK(plain_host_name(c));
    }
    for (const auto& [dir, book] : m.aliases.by_dir) {
        FUZZ_CHECK(host_steps(dir, steps) && inside_drives(m, dir));
        // Each record found back by its host name and by its alias.
        book.each([&, &book = book](std::string_view host, std::string_view alias) {
            FUZZ_CHECK(plain_host_name(std::string(host)) && fuzz::valid_8_3(std::string(alias)));
            FUZZ_CHECK(book.alias_of(host) == alias && book.host_of(alias) == host);
        });
    }
    for (const auto& d : m.bindings.dirs) {
        FUZZ_CHECK(host_steps(d.dir, steps) && inside_drives(m, d.dir));
        for (const auto& [dos, b] : d.by_dos) FUZZ_CHECK(!dos.empty() && plain_host_name(b.host));
    }
}

// The state's lines, sorted: lines of one kind in one directory come in no
// promised order.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 16384) return 0;
    FUZZ_CHECK(bp::dos_state_load(start_state));
    std::string before = bp::dos_state_save();
    std::string text(reinterpret_cast<const char*>(data), size);
    if (!bp::dos_state_load(text)) {
        FUZZ_CHECK(bp::dos_state_save() == before);
        return 0;
    }
    check_machine(the_machine());
    std::string saved = bp::dos_state_save();
    FUZZ_CHECK(bp::dos_state_load(saved));
    FUZZ_CHECK(lines_of(bp::dos_state_save()) == lines_of(saved));
    return 0;
}

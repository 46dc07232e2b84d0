// The drive table: set up from BLUEPANEL_DRIVES and the start directory,
// each drive's current directory kept nameable, and the drives as lines of
// the machine's state.
#include <algorithm>
#include <sstream>

#include "host/drives/dos_drives.h"
#include "host/dos/dos_host.h"
#include "pc/dos.h"

namespace bp {
namespace dosfs {

// Shortens drive d's stored directory until dos_form names every step, the host directory exists
// and the form fits dir_max. The shortened path stays in the machine and form describes it. False
// means something had to be cut, even though what is left can be used.
bool settle_cwd(int d, std::string& form) {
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
        // At least one step goes in each pass, so the loop ends: with four steps of which two are
        // named, two stay; with all four named but the directory gone, three stay.
        cwd.resize(std::min(named, cwd.size() - 1));
    }
}

// Writes the lines that take_drive_line reads back; each current directory goes out as a path from
// "/", so that host_steps can split it again.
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
    if (line.kind == "current" && w.size() == 1) {
        m.current_drive = d;
        return true;
    }
    drive& dr = m.drives[d];
    std::vector<std::string> root_steps;
    // The word count is tested before w[1] and w[2] are read, and a drive already mounted refuses
    // a second line. root_steps only proves that the root splits into steps; the root itself is
    // kept as text.
    if (line.kind != "drive" || w.size() != 3 || dr.mounted || !host_steps(w[1], root_steps) ||
        !host_steps(w[2], dr.cwd))
        return false;
    dr.mounted = true;
    dr.root = w[1];
    return true;
}

}  // namespace dosfs

using namespace dosfs;

// Builds the drives in a local table first, so an error in the text or the start directory returns
// before the machine is touched.
bool dos_setup(const std::string& text, const std::string& launch_dir, std::string& error) {
    drive table[drive_count];
    std::stringstream in(text.empty() ? std::string("C=/") : text);
    for (std::string item; std::getline(in, item, ';');) {
        if (item.empty()) continue;
        // Clearing bit 0x20 makes a small letter a capital: 'c' (0x63) becomes 'C' (0x43). What is
        // no letter falls outside A to Z and is refused below.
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
        dr.root = real_dir(dir);
        if (dr.root.empty()) {
            error = std::string("drive ") + letter + ": no such directory: " + dir;
            return false;
        }
        dr.mounted = true;
    }
    // Reached with nothing mounted by a text such as ";", whose items are all empty; an empty text
    // became C=/ above.
    if (std::none_of(std::begin(table), std::end(table), [](const drive& d) { return d.mounted; })) {
        error = "drive table: no drive given";
        return false;
    }
    std::string start = real_dir(launch_dir);
    if (start.empty()) {
        error = "cannot reach the start directory " + launch_dir;
        return false;
    }

    reset_machine();
    dos_machine& m = the_machine();
    for (int d = 0; d < drive_count; ++d) m.drives[d] = table[d];

    int best = -1;
    std::vector<std::string> comps;
    for (int d = 0; d < drive_count; ++d) {
        std::vector<std::string> c;
        // The deepest root holding the start directory wins: with C=/ and D=/home, a start of
        // /home/x gives D. On equal lengths the earlier letter stays.
        if (m.drives[d].mounted && steps_below(m.drives[d].root, start, c) &&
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
        // The search begins at index 2, so A and B are not taken even when free.
        if (m.drives[d].mounted) continue;
        m.drives[d].mounted = true;
        m.drives[d].root = start;
        m.current_drive = d;
        return true;
    }
    // The table is already in the machine here, so it is emptied again before failing.
    for (drive& d : m.drives) d = drive{};
    error = "no free drive letter for the start directory " + start;
    return false;
}

// Settling may shorten the stored directory; its result is not needed, as the path is built from
// what remains.
std::string dos_host_cwd() {
    int d = the_machine().current_drive;
    std::string form;
    settle_cwd(d, form);
    return host_join(d, the_machine().drives[d].cwd);
}
}  // namespace bp

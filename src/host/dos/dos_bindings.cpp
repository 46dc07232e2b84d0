/*
 * Keeps the machine's bindings as a short list of directories in order of use. Any lookup or bind
 * moves its directory to the front, and a ninth directory pushes out the one at the back, bindings
 * and all. Saving walks from back to front and loading goes through the ordinary bind, so
 * directories holding bindings come back in the same order of use.
 */
#include "host/dos/dos_bindings.h"

#include <cstdlib>

namespace bp::dosfs {

namespace {

using dir_bindings = binding_table::dir_bindings;

constexpr std::size_t kept_dirs = 8;

dir_bindings* find_dir(const std::string& dir) {
    auto& dirs = machine_bindings().dirs;
    for (auto it = dirs.begin(); it != dirs.end(); ++it)
        if (it->dir == dir) {
            // Splice relinks the node without copying it, so pointers into its bindings stay good.
            dirs.splice(dirs.begin(), dirs, it);
            return &dirs.front();
        }
    return nullptr;
}

dir_bindings& dir_of(const std::string& dir) {
    if (dir_bindings* d = find_dir(dir)) return *d;
    auto& dirs = machine_bindings().dirs;
    dirs.push_front({dir, {}});
    if (dirs.size() > kept_dirs) dirs.pop_back();
    return dirs.front();
}

}  // namespace

void unbind_dir(const std::string& dir) {
    if (dir_bindings* d = find_dir(dir)) d->by_dos.clear();
}

void bind(const std::string& dir, const std::string& dos, const binding& b) { dir_of(dir).by_dos[dos] = b; }

// The pointer leads into the table: it is good only until the directory is unbound or pushed out.
const binding* bound(const std::string& dir, const std::string& dos) {
    dir_bindings* d = find_dir(dir);
    if (!d) return nullptr;
    auto it = d->by_dos.find(dos);
    return it == d->by_dos.end() ? nullptr : &it->second;
}

void binding_lines(std::vector<state_line>& out) {
    // Oldest first, so that loading them in order keeps the newest in front.
    const auto& dirs = machine_bindings().dirs;
    for (auto d = dirs.rbegin(); d != dirs.rend(); ++d)
        for (const auto& [dos, b] : d->by_dos)
            out.push_back({"bound", {d->dir, dos, b.host, std::to_string(b.dev), std::to_string(b.ino)}});
}

bool take_binding_line(const state_line& line) {
    if (line.words.size() != 5) return false;
    const std::string &dir = line.words[0], &dos = line.words[1], &host = line.words[2];
    const std::string &dev = line.words[3], &ino = line.words[4];
    char* end = nullptr;
    unsigned long long d = std::strtoull(dev.c_str(), &end, 10);
    // An empty string also leaves end at a NUL, so it needs its own test.
    if (dev.empty() || *end) return false;
    unsigned long long i = std::strtoull(ino.c_str(), &end, 10);
    std::vector<std::string> steps;
    if (ino.empty() || *end || !host_steps(dir, steps) || dos.empty() || !plain_host_name(host)) return false;
    bind(dir, dos, {host, static_cast<dev_t>(d), static_cast<ino_t>(i)});
    return true;
}

}  // namespace bp::dosfs

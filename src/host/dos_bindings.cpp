/*
 * Keeps a map from DOS name to host entry for each of up to eight directories, in one list ordered
 * by latest use. Binding a name makes the directory's map on demand; looking up or clearing makes
 * none, but still moves a directory it finds to the front. The list is written out as text lines
 * and rebuilt through the same bind once the words of a line have passed their checks.
 */
#include "host/dos_bindings.h"

#include <cstdlib>
#include <list>
#include <unordered_map>

#include "host/dos_state_text.h"

namespace bp::dosfs {

namespace {

struct dir_bindings {
    std::string dir;
    std::unordered_map<std::string, binding> by_dos;
};

// A few directories are enough: the one shown and those a command just
// looked into. The newest stands first.
constexpr std::size_t kept_dirs = 8;
std::list<dir_bindings> dirs;

dir_bindings* find_dir(const std::string& dir) {
    for (auto it = dirs.begin(); it != dirs.end(); ++it)
        if (it->dir == dir) {
            // splice relinks the node without copying it, so pointers into its map stay valid.
            dirs.splice(dirs.begin(), dirs, it);
            return &dirs.front();
        }
    return nullptr;
}

dir_bindings& dir_of(const std::string& dir) {
    if (dir_bindings* d = find_dir(dir)) return *d;
    dirs.push_front({dir, {}});
    // The new directory is already in front, so a ninth pushes out the one unused longest.
    if (dirs.size() > kept_dirs) dirs.pop_back();
    return dirs.front();
}

}  // namespace

void unbind_dir(const std::string& dir) {
    if (dir_bindings* d = find_dir(dir)) d->by_dos.clear();
}

void bind(const std::string& dir, const std::string& dos, const binding& b) { dir_of(dir).by_dos[dos] = b; }

const binding* bound(const std::string& dir, const std::string& dos) {
    dir_bindings* d = find_dir(dir);
    if (!d) return nullptr;
    auto it = d->by_dos.find(dos);
    // The pointer leads into the map: it ends with the binding, when the directory is cleared or
    // pushed out.
    return it == d->by_dos.end() ? nullptr : &it->second;
}

void save_bindings(std::string& out) {
    // Oldest first, so that loading them in order keeps the newest in front.
    for (auto d = dirs.rbegin(); d != dirs.rend(); ++d)
        for (const auto& [dos, b] : d->by_dos)
            out += "bound " + state_word(d->dir) + " " + state_word(dos) + " " + state_word(b.host) + " " +
                   std::to_string(b.dev) + " " + std::to_string(b.ino) + "\n";
}

bool load_binding(const std::string& dir, const std::string& dos, const std::string& host,
                  const std::string& dev, const std::string& ino) {
    char* end = nullptr;
    unsigned long long d = std::strtoull(dev.c_str(), &end, 10);
    // end stops at the first character that is no digit, so "12x" is refused. An empty word would
    // leave it on the NUL and pass, hence the separate test.
    if (dev.empty() || *end) return false;
    unsigned long long i = std::strtoull(ino.c_str(), &end, 10);
    std::vector<std::string> steps;
    if (ino.empty() || *end || !host_steps(dir, steps) || dos.empty() || !plain_host_name(host)) return false;
    bind(dir, dos, {host, static_cast<dev_t>(d), static_cast<ino_t>(i)});
    return true;
}

void forget_bindings() { dirs.clear(); }

}  // namespace bp::dosfs

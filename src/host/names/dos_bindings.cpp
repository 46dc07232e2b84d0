#include "host/names/dos_bindings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/names/dos_names.h"

namespace bp::dosfs {

namespace {

using dir_bindings = binding_table::dir_bindings;

constexpr std::size_t kept_dirs = 8;

dir_bindings* find_dir(const std::string& dir) {
    auto& dirs = machine_bindings().dirs;
    for (auto it = dirs.begin(); it != dirs.end(); ++it)
        if (it->dir == dir) {
            dirs.splice(dirs.begin(), dirs, it);
            return &dirs.front();
        }
    return nullptr;
}

dir_bindings& dir_of(const std::string& dir) {
    if (dir_bindings* d = find_dir(dir)) return *d;
    auto& dirs = machine_bindings().dirs;
    dirs.push_front({dir, {}, {}, {}});
    if (dirs.size() > kept_dirs) dirs.pop_back();
    return dirs.front();
}

// The index of a DOS name in a listing, which is in DOS name order.
long listed_index(const dir_listing& l, const std::string& dos) {
    if (dos.size() > sizeof(dos_field::name)) return -1;
    const auto& r = l.table.records;
    dos_field k = make_field(dos);
    auto it = std::lower_bound(r.begin(), r.end(), k,
                               [](const dos_table::record& e, const dos_field& f) { return e.dos < f; });
    return it != r.end() && it->dos.view() == dos ? it - r.begin() : -1;
}

}  // namespace

void unbind_dir(const std::string& dir) {
    if (dir_bindings* d = find_dir(dir)) {
        d->by_dos.clear();
        d->listing.reset();
        d->listed = {};
    }
}

void bind(const std::string& dir, const std::string& dos, const binding& b) { dir_of(dir).by_dos[dos] = b; }

void bind_listed(const std::string& dir, const std::shared_ptr<const dir_listing>& listing, std::size_t index,
                 dev_t dev, ino_t ino) {
    dir_bindings& d = dir_of(dir);
    if (!d.listing && d.by_dos.empty()) {
        d.listing = listing;
        d.listed.assign(listing->size(), {});
    }
    if (d.listing == listing) {
        d.by_dos.erase(std::string(listing->dos(index)));  // the newer binding of the name is this one
        d.listed[index] = {static_cast<std::uint64_t>(dev), static_cast<std::uint64_t>(ino)};
        return;
    }
    d.by_dos[std::string(listing->dos(index))] = {std::string(listing->host(index)), dev, ino};
}

const binding* bound(const std::string& dir, const std::string& dos) {
    dir_bindings* d = find_dir(dir);
    if (!d) return nullptr;
    auto it = d->by_dos.find(dos);
    if (it != d->by_dos.end()) return &it->second;
    if (!d->listing) return nullptr;
    long i = listed_index(*d->listing, dos);
    if (i < 0 || d->listed[static_cast<std::size_t>(i)].ino == 0) return nullptr;
    static binding found;
    const auto& id = d->listed[static_cast<std::size_t>(i)];
    found = {std::string(d->listing->host(static_cast<std::size_t>(i))), static_cast<dev_t>(id.dev),
             static_cast<ino_t>(id.ino)};
    return &found;
}

void binding_lines(std::vector<state_line>& out) {
    // Oldest first, so that loading them in order keeps the newest in front.
    const auto& dirs = machine_bindings().dirs;
    for (auto d = dirs.rbegin(); d != dirs.rend(); ++d) {
        for (std::size_t i = 0; i < d->listed.size(); ++i)
            if (d->listed[i].ino != 0 && !d->by_dos.count(std::string(d->listing->dos(i))))
                out.push_back({"bound", {d->dir, std::string(d->listing->dos(i)), std::string(d->listing->host(i)),
                                         std::to_string(d->listed[i].dev), std::to_string(d->listed[i].ino)}});
        for (const auto& [dos, b] : d->by_dos)
            out.push_back({"bound", {d->dir, dos, b.host, std::to_string(b.dev), std::to_string(b.ino)}});
    }
}

bool take_binding_line(const state_line& line) {
    if (line.words.size() != 5) return false;
    const std::string &dir = line.words[0], &dos = line.words[1], &host = line.words[2];
    const std::string &dev = line.words[3], &ino = line.words[4];
    char* end = nullptr;
    unsigned long long d = std::strtoull(dev.c_str(), &end, 10);
    if (dev.empty() || *end) return false;
    unsigned long long i = std::strtoull(ino.c_str(), &end, 10);
    std::vector<std::string> steps;
    if (ino.empty() || *end || !host_steps(dir, steps) || dos.empty() || !plain_host_name(host)) return false;
    bind(dir, dos, {host, static_cast<dev_t>(d), static_cast<ino_t>(i)});
    return true;
}

}  // namespace bp::dosfs

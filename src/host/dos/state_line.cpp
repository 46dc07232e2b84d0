/*
 * Splits an absolute host path at its slashes, putting each piece through the single-name check as
 * it is cut.
 */
#include "host/dos/state_line.h"

namespace bp::dosfs {

bool plain_host_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool host_steps(const std::string& path, std::vector<std::string>& steps) {
    steps.clear();
    if (path.empty() || path[0] != '/') return false;
    if (path == "/") return true;
    for (std::size_t from = 1;;) {
        std::size_t cut = path.find('/', from);
        steps.push_back(path.substr(from, cut == std::string::npos ? cut : cut - from));
        // A false return leaves the refused piece in steps: "/a//b" ends with "a" and "", and
        // "/a/" fails likewise on its empty last piece.
        if (!plain_host_name(steps.back())) return false;
        if (cut == std::string::npos) return true;
        from = cut + 1;
    }
}

}  // namespace bp::dosfs

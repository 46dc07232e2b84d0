// One line of the machine's state as its part gives it and takes it back:
// its kind and its words, any bytes each (the state text's module writes
// and reads the text itself). And the checks of the host names a line
// carries.
#pragma once
#include <string>
#include <vector>

namespace bp::dosfs {

struct state_line {
    std::string kind;  // "drive", "alias", ...
    std::vector<std::string> words;
};

// A host name that is one step down: not empty, no '/' or NUL, not "." or
// "..". A state text naming anything else would lead the machine outside
// the entry or the drive it names.
bool plain_host_name(const std::string& name);
// The names of an absolute host path, each plain ("/" has none); false for
// a relative path or one with an empty, "." or ".." step.
bool host_steps(const std::string& path, std::vector<std::string>& steps);

}  // namespace bp::dosfs

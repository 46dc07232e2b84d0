// Words of the machine's state text: any byte string as one blank-free word.
#pragma once
#include <string>
#include <vector>

namespace bp::dosfs {

std::string state_word(const std::string& s);
bool state_unword(const std::string& word, std::string& out);  // false when malformed

// A host name that is one step down: not empty, no '/' or NUL, not "." or
// "..". A state text naming anything else would lead the machine outside
// the entry or the drive it names.
bool plain_host_name(const std::string& name);
// The names of an absolute host path, each plain ("/" has none); false for
// a relative path or one with an empty, "." or ".." step.
bool host_steps(const std::string& path, std::vector<std::string>& steps);

}  // namespace bp::dosfs

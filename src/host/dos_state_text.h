// Words of the machine's state text: any byte string as one blank-free word.
#pragma once
#include <string>

namespace bp::dosfs {

std::string state_word(const std::string& s);
bool state_unword(const std::string& word, std::string& out);  // false when malformed

}  // namespace bp::dosfs

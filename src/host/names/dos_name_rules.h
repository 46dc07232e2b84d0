// What DOS allows in a name and how it compares names: the rules every
// part of the personality shares (listings, aliases, new names).
#pragma once
#include <string>
#include <string_view>

namespace bp::dosfs {

// Upper case in code page 866 (Latin and Cyrillic letters).
unsigned char upper_866(unsigned char c);
std::string upper_866(std::string_view s);

// True for a byte DOS refuses in a name: "*+,/:;<=>?[\]| and control codes.
bool forbidden_in_name(unsigned char c);
// A name that may be made on the host: not empty, no forbidden byte, not
// beginning with a dot, which would make it hidden, and no blank at either
// end, which DOS never keeps in a name (only blanks is no name at all): DOS
// refuses a name it could not show.
bool valid_new_name(std::string_view cp866);

}  // namespace bp::dosfs

// The DOS commands a DOS user types that the host has no program for under
// that name (DIR, TYPE, DEL, ...): the interpreter runs them itself, on the
// DOS personality's names (any case, aliases), so that a capitalised word
// never falls through to whatever file of that name the browsed directory
// holds.
#pragma once
#include <string>
#include <vector>

namespace bp::command {

// verb: the command word in capitals. True for the commands run here.
bool own_dos_command(const std::string& verb);

// Runs one of them; words[0] is the command word, line the line as typed.
// Its exit status.
int run_dos_command(const std::string& verb, const std::vector<std::string>& words, const std::string& line);

}  // namespace bp::command

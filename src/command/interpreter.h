// The command interpreter: a small DOS-style COMMAND that runs COPY, CD,
// drive changes and EXIT itself and hands every other command line to the
// host shell, with the user's words as typed but those that stand for listed
// entries (see host_line.h).
#pragma once
#include <string>
#include <vector>

#include "host/programs/entry_words.h"

namespace bp::command {

// Runs one command line (UTF-8 as typed; entry_words: the words of it the
// shell put there for listed entries); returns its exit status. Sets leave
// when the line was EXIT.
int run_line(const std::string& line, bool& leave, const std::vector<word_span>& entry_words = {});

// The interactive loop: prompt, read a line, run it, until EXIT or end of input.
int interactive();

// The prompt: current drive and directory, then ">".
std::string prompt();

}  // namespace bp::command

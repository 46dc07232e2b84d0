// The command interpreter: a small DOS-style COMMAND that runs COPY, CD,
// drive changes and EXIT itself and hands every other command line to the
// host shell, with the DOS names on it resolved to the host files they name.
#pragma once
#include <string>

namespace bp::command {

// Runs one command line (UTF-8 as typed); returns its exit status. Sets
// leave when the line was EXIT.
int run_line(const std::string& line, bool& leave);

// The interactive loop: prompt, read a line, run it, until EXIT or end of input.
int interactive();

// The prompt: current drive and directory, then ">".
std::string prompt();

}  // namespace bp::command

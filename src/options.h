// The shell's command line: options and the start directory.
#pragma once
#include <string>

namespace bp {

struct options {
    enum what { run, help, version, error } action = run;
    std::string directory;  // empty: the directory the shell was started from
    std::string problem;    // for error: what was wrong, without the program's name
};

options parse_options(int argc, char** argv);

// The texts --help and --version print.
const char* usage_text();
const char* version_text();

}  // namespace bp

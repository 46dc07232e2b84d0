// Runs the built command interpreter as the shell does: the machine's state
// handed over in an inherited descriptor (here of a file, for the test to
// read), one command line, the output and the state after.
#pragma once
#include <string>

namespace bp::test {

struct interpreter_run {
    int status = -1;       // exit status; -1 when it did not exit
    std::string out;       // standard output and error together
    std::string state;     // the hand-over file after the run
};

// The interpreter built beside the tests (BP_BUILD_DIR); empty without it.
std::string interpreter_program();

// Runs "bluepanel-command /C line" with state_text in state_file; a
// file-size limit when fsize_limit is not 0; entry_words as the shell hands
// them over (see host/programs/entry_words.h); lang as its LANG, the only one of
// the locale variables it gets (English unless a test asks otherwise). Its
// input is empty.
interpreter_run run_interpreter(const std::string& line, const std::string& state_file,
                                const std::string& state_text, long fsize_limit = 0,
                                const std::string& entry_words = "", const char* lang = "en_US.UTF-8");

}  // namespace bp::test

// bluepanel-command: the command interpreter that COMSPEC names on the host.
// It continues from the machine's drives and current directories, which the
// caller hands over in the descriptor BLUEPANEL_STATE_FD names, and hands
// them back there.
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "command/interpreter.h"
#include "host/programs/entry_words.h"
#include "host/drives/dos_drives.h"
#include "host/files/file_copy.h"
#include "host/dos/machine_state.h"
#include "host/text/user_language.h"
#include "pc/dos.h"

namespace {

// The machine the shell hands over, or, run on its own, the drives that
// BLUEPANEL_DRIVES names with the current directory.
bool set_up(const char* state_value, int& state_fd) {
    std::string error;
    if (state_value) {
        state_fd = bp::inherited_state(state_value, error);
        if (state_fd >= 0 && bp::load_machine_state(state_fd, error)) return true;
        std::fprintf(stderr, "bluepanel-command: %s\n", error.c_str());
        return false;
    }
    const char* drives = std::getenv("BLUEPANEL_DRIVES");
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd)) cwd[0] = '\0';
    if (bp::dos_setup(drives ? drives : "", cwd, error)) return true;
    std::fprintf(stderr, "bluepanel-command: %s\n", error.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    bp::choose_language_from_environment();
    int state_fd = -1;
    if (!set_up(std::getenv(bp::state_variable), state_fd)) return 2;
    // The number means nothing to the programs this one runs: another
    // interpreter started from them must not take whatever has it then.
    ::unsetenv(bp::state_variable);
    bp::install_copy_cleanup();
    // Read once, and not handed on to what the line runs.
    const char* words = std::getenv(bp::entry_words_variable);
    std::string entry_words = words ? words : "";
    ::unsetenv(bp::entry_words_variable);
    int status = 0;
    if (argc >= 2 && (std::string(argv[1]) == "/C" || std::string(argv[1]) == "/c")) {
        std::string line;
        for (int i = 2; i < argc; ++i) {
            if (i > 2) line += ' ';
            line += argv[i];
        }
        bool leave = false;
        status = bp::command::run_line(line, leave, bp::entry_words_of(entry_words, line));
    } else {
        status = bp::command::interactive();
    }
    std::string error;
    if (state_fd >= 0 && !bp::save_machine_state(state_fd, error)) {
        std::fprintf(stderr, "bluepanel-command: %s\n", error.c_str());
        if (status == 0) status = 2;
    }
    return status;
}

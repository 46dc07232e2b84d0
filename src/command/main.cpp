// bluepanel-command: the command interpreter that COMSPEC names on the host.
// It continues from the machine's drives and current directories, which the
// caller hands over in the file BLUEPANEL_STATE names, and hands them back.
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "command/copy_file.h"
#include "command/interpreter.h"
#include "pc/dos.h"

namespace {

bool load_state(const char* file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return in && bp::dos_state_load(ss.str());
}

bool set_up(const char* state_file) {
    if (state_file && load_state(state_file)) return true;
    const char* drives = std::getenv("BLUEPANEL_DRIVES");
    char cwd[4096];
    std::string error;
    if (!::getcwd(cwd, sizeof cwd)) cwd[0] = '\0';
    if (bp::dos_setup(drives ? drives : "", cwd, error)) return true;
    std::fprintf(stderr, "bluepanel-command: %s\n", error.c_str());
    return false;
}

void save_state(const char* file) {
    if (!file) return;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bp::dos_state_save();
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    const char* state_file = std::getenv("BLUEPANEL_STATE");
    if (!set_up(state_file)) return 2;
    bp::command::install_copy_cleanup();
    int status = 0;
    if (argc >= 2 && (std::string(argv[1]) == "/C" || std::string(argv[1]) == "/c")) {
        std::string line;
        for (int i = 2; i < argc; ++i) {
            if (i > 2) line += ' ';
            line += argv[i];
        }
        bool leave = false;
        status = bp::command::run_line(line, leave);
    } else {
        status = bp::command::interactive();
    }
    save_state(state_file);
    return status;
}

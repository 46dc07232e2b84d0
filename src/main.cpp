// bluepanel on a host: sets up the virtual PC (drives, conventional memory,
// the terminal in front) and runs the shell on it.
#include <unistd.h>

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_memory.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/terminal_view.h"
#include "shell/main_loop.h"

extern char** environ;

namespace {

// The shell's own program file in DOS form, for its environment block.
std::string program_path() {
    char self[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dos;
    if (n > 0) {
        self[n] = '\0';
        if (bp::dos_path_of_host(self, dos)) return dos;
    }
    return std::string(1, static_cast<char>('A' + bp::getdisk())) + ":\\BLUEPANE.EXE";
}

}  // namespace

int main() {
    std::setlocale(LC_ALL, "");
    const char* drives = std::getenv("BLUEPANEL_DRIVES");
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) {
        std::perror("bluepanel: current directory");
        return 2;
    }
    std::string error;
    if (!bp::dos_setup(drives ? drives : "", cwd, error)) {
        std::fprintf(stderr, "bluepanel: %s\n", error.c_str());
        return 2;
    }
    bp::machine_reset();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    bp::build_conventional_memory(env, program_path());

    bp::terminal_view view;
    bp::set_front_end(&view);
    int status = 0;
    try {
        bp::main();
    } catch (const bp::program_exit& e) {
        status = e.status;
    } catch (const bp::machine_halt&) {
        status = 3;  // the terminal went away
    } catch (const std::exception& e) {
        view.shutdown();
        std::fprintf(stderr, "bluepanel: %s\n", e.what());
        return 2;
    }
    view.shutdown();
    bp::set_front_end(nullptr);
    return status;
}

// bluepanel on a host: sets up the virtual PC (drives, conventional memory,
// the terminal in front) and runs the shell on it.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/drives/dos_drives.h"
#include "host/programs/programs.h"
#include "host/terminal/terminal_probe.h"
#include "host/terminal/terminal_view.h"
#include "host/text/user_language.h"
#include "options.h"
#include "pc/dos.h"
#include "host/pc/pc_dos_memory.h"
#include "host/pc/front_end.h"
#include "pc/machine.h"
#include "panel/dir_reader.h"
#include "shell/main_loop.h"

extern char** environ;

namespace {

// The shell's own program file in DOS form, for its environment block.
std::string program_path() {
    std::string dos, self = bp::self_path();
    if (!self.empty() && bp::dos_path_of_host(self, dos)) return dos;
    return std::string(1, static_cast<char>('A' + bp::getdisk())) + ":\\BLUEPANE.EXE";
}

// The directory the shell was started from; when that has been removed,
// its nearest parent that still exists, as the refresh climbs out of a
// directory removed under it. The kernel still names a removed working
// directory, with " (deleted)" after it.
bool start_directory(std::string& dir) {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd)) {
        dir = cwd;
        return true;
    }
    ssize_t n = ::readlink("/proc/self/cwd", cwd, sizeof cwd - 1);
    if (n <= 0) return false;
    dir.assign(cwd, static_cast<std::size_t>(n));
    const std::string gone = " (deleted)";
    if (dir.size() > gone.size() && dir.compare(dir.size() - gone.size(), gone.size(), gone) == 0)
        dir.resize(dir.size() - gone.size());
    if (dir.empty() || dir[0] != '/') return false;
    while (dir.size() > 1 && ::access(dir.c_str(), X_OK) != 0) {
        std::size_t slash = dir.find_last_of('/');
        dir.resize(slash == 0 ? 1 : slash);
    }
    return ::chdir(dir.c_str()) == 0;
}

// --help and --version: printed, and a failed write is an error (status 2) as for
// any tool whose output goes to a full disk or a closed pipe.
int print_text(const char* text) {
    if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
        std::perror("bluepanel: standard output");
        return 2;
    }
    return 0;
}

// The directory named on the command line becomes the one the shell was
// started from, so that the same rules name it as a drive.
bool enter_directory(const std::string& dir) {
    if (dir.empty() || ::chdir(dir.c_str()) == 0) return true;
    std::fprintf(stderr, "bluepanel: %s: %s\n", dir.c_str(), std::strerror(errno));
    return false;
}

// Naming the start directory and the program's own file in DOS form reads
// their parents' listings: on a slow disk the notice of a slow read says
// why nothing shows yet.
bool set_up_machine(const char* drives, const std::string& cwd, std::string& error) {
    bp::machine_reset();
    bp::slow_read_begin();
    bool ready = bp::dos_setup(drives ? drives : "", cwd, error);
    if (ready) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        bp::build_conventional_memory(env, program_path());
    }
    bp::slow_read_end();
    return ready;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    bp::choose_language_from_environment();
    bp::options opts = bp::parse_options(argc, argv);
    switch (opts.action) {
    case bp::options::help: return print_text(bp::usage_text());
    case bp::options::version: return print_text(bp::version_text());
    case bp::options::error:
        std::fprintf(stderr, "bluepanel: %s\nTry 'bluepanel --help' for more information.\n", opts.problem.c_str());
        return 2;
    case bp::options::run: break;
    }
    if (!enter_directory(opts.directory)) return 2;
    std::string error;
    if (!bp::usable_terminal(error)) {
        std::fprintf(stderr, "bluepanel: %s\n", error.c_str());
        return 2;
    }
    const char* drives = std::getenv("BLUEPANEL_DRIVES");
    std::string cwd;
    if (!start_directory(cwd)) {
        std::perror("bluepanel: current directory");
        return 2;
    }
    bp::terminal_view view;
    bp::set_front_end(&view);
    int status = 0;
    try {
        if (!set_up_machine(drives, cwd, error)) throw std::runtime_error(error);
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

#include "pc/process.h"

#include "host/child/process_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "host/child/child_console.h"
#include "host/dos/dos_host.h"
#include "host/drives/dos_drives.h"
#include "host/programs/entry_words.h"
#include "host/dos/machine_state.h"
#include "host/programs/programs.h"
#include "pc/console.h"
#include "host/text/cp866_text.h"
#include "pc/dos.h"
#include "pc/format.h"
#include "pc/program_file.h"
#include "pc/texts.h"
#include "host/text/host_texts.h"

namespace bp {

namespace {

// DOS keeps a command tail in 127 bytes: "/C ", the command and the CR.
constexpr std::size_t max_command_tail = 123;

bool is_dos_editor(const char* path) {
    if (std::strpbrk(path, "\\/:")) return false;  // only the bare name in the current directory
    const char* want = "edit.exe";
    for (; *path && *want; ++path, ++want)
        if ((*path | 0x20) != *want) return false;
    return !*path && !*want;
}

// Host file that a DOS name for a new or existing file means: the file when
// it exists, else the name in its (existing) directory.
std::string host_file_for(const char* dos_name) {
    std::string host;
    if (dos_host_path(dos_name, host)) return host;
    std::string name(dos_name);
    std::size_t cut = name.find_last_of("\\/:");
    std::string dir = dos_host_cwd();
    if (cut != std::string::npos) {
        std::string dos_dir = name.substr(0, cut + 1);
        if (dos_dir.size() > 1 && dos_dir.back() != ':') dos_dir.pop_back();  // "SUB\" -> "SUB", "\" stays
        if (!dos_host_path(dos_dir.c_str(), dir)) dir = dos_host_cwd();
        name = name.substr(cut + 1);
    }
    return dir + (dir.empty() || dir.back() != '/' ? "/" : "") + cp866_to_utf8(name);
}

bool bound_name_gone(const char* dos_name) {
    dosfs::resolved r;
    return dosfs::resolve(dos_name, r) && r.stale;
}

// A program file as DOS finds it; on the host also a file without an
// extension, named as it is.
bool find_program(const char* path, std::string& host) {
    if (dos_host_path(path, host)) return true;
    char name[136];
    return find_program_file(path, name, [&](const char* n) { return dos_host_path(n, host); });
}

// A host text for the screen: code page 866, '?' where it has no byte.
std::string for_screen(const std::string& utf8) {
    std::string out, one;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t from = i;
        utf8_next(utf8, i);
        out += utf8_to_cp866(utf8.substr(from, i - from), one) ? one : "?";
    }
    return out;
}

editor_choice users_editor() {
    std::string path_var = path_variable();
    return choose_editor(std::getenv("VISUAL"), std::getenv("EDITOR"),
                         [&](const std::string& name) { return find_on_path(name, path_var); });
}

// A link's target, opened for running: the link was checked, and what it
// says cannot change.
int open_link_target(int link, const std::string& host) {
    char target[4096];
    ssize_t n = ::readlinkat(link, "", target, sizeof target - 1);
    ::close(link);
    if (n <= 0) return -1;
    target[n] = '\0';
    std::string path = target[0] == '/' ? std::string(target) : host.substr(0, host.rfind('/') + 1) + target;
    return ::open(path.c_str(), O_PATH | O_CLOEXEC);
}

// The host entry a listed DOS name is bound to, opened for running when it
// is a program file (a link to one counts): the descriptor is what runs, so
// a rename after this check cannot change it. -1 with a DOS errno.
int open_bound_program(const char* dos_name, std::string& host) {
    int fd = dos_name ? dos_open_entry(dos_name, O_PATH, host) : -1;
    struct stat st {};
    bool link = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISLNK(st.st_mode);
    if (link) fd = open_link_target(fd, host);
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0) ::close(fd);
        // A link still there that leads nowhere is no entry gone.
        errno = link ? ENOPATH_DOS : ENOENT_DOS;
        return -1;
    }
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (!S_ISREG(st.st_mode) || ::access(self.c_str(), X_OK) != 0) {
        ::close(fd);
        errno = EACCES_DOS;
        return -1;
    }
    return fd;
}

// The words as ranges of the UTF-8 text the interpreter gets; set, empty,
// also when there are none, so that no value from outside is read as ours.
std::string entry_words_entry(const char* cmd, const entry_word* words, int count) {
    std::vector<word_span> spans;
    int length = static_cast<int>(std::strlen(cmd));
    for (int k = 0; k < count; ++k) {
        const entry_word& w = words[k];
        if (w.start < 0 || w.len <= 0 || w.start > length - w.len) continue;
        std::string before(cmd, static_cast<std::size_t>(w.start)), word(cmd + w.start, static_cast<std::size_t>(w.len));
        spans.push_back({cp866_to_utf8(before).size(), cp866_to_utf8(word).size()});
    }
    return std::string(entry_words_variable) + "=" + entry_words_text(spans);
}

// Runs cmd through the interpreter, with the machine's state handed over.
int run_interpreter(const std::string& interpreter, const char* cmd, const entry_word* words, int count) {
    if (!cmd) return interpreter.empty() ? 0 : 1;
    if (std::strlen(cmd) > max_command_tail || interpreter.empty()) return -1;

    std::vector<std::string> argv{interpreter};
    if (*cmd) {
        argv.push_back("/C");
        argv.push_back(cp866_to_utf8(cmd));
    }
    // The interpreter continues from the machine's drives and directories,
    // and a CD or drive change it makes becomes the machine's.
    state_handover state;
    std::string env_entry, error;
    if (!state.give(env_entry, error)) {
        cputs((for_screen(error) + "\r\n").c_str());
        return -1;
    }
    child_fds fds;
    fds.inherited = state.fd();
    int status = run_child(argv, dos_host_cwd(), {env_entry, entry_words_entry(cmd, words, count)}, fds);
    if (!state.take_back(error)) cputs((for_screen(error) + "\r\n").c_str());
    return status;
}

}  // namespace

const char* interpreter_notice() {
    static std::string text;
    static bool told_comspec = false;
    bool passed_over = false;
    std::string self = self_directory();
    std::string interpreter = interpreter_path(std::getenv("COMSPEC"), self, &passed_over);
    if (interpreter.empty()) {
        text = format_text(tx(host_text::interpreter_not_found), {for_screen(self + "/bluepanel-command").c_str()});
        return text.c_str();
    }
    if (!passed_over || told_comspec) return nullptr;
    told_comspec = true;
    text = format_text(tx(host_text::comspec_passed_over),
                       {for_screen(std::string("COMSPEC=") + std::getenv("COMSPEC")).c_str(),
                        for_screen(interpreter).c_str()});
    return text.c_str();
}

const char* editor_problem() {
    static std::string text;
    editor_choice choice = users_editor();
    if (!choice.argv.empty()) return nullptr;
    text = for_screen(choice.problem);
    return text.c_str();
}

int entry_program(const char* dos_name) {
    std::string host;
    int fd = open_bound_program(dos_name, host);
    if (fd < 0) return -1;
    ::close(fd);
    return 0;
}

int run_entry(const char* dos_name) {
    std::string host;
    int fd = open_bound_program(dos_name, host);
    if (fd < 0) return -1;
    child_fds fds;
    fds.program = fd;
    int status = run_child({host}, dos_host_cwd(), {}, fds);
    ::close(fd);
    return status;
}

int system(const char* cmd) { return system_words(cmd, nullptr, 0); }

int system_words(const char* cmd, const entry_word* words, int count) {
    return run_interpreter(interpreter_path(std::getenv("COMSPEC"), self_directory()), cmd, words, count);
}

int system_own(const char* cmd) {
    return run_interpreter(interpreter_path(nullptr, self_directory()), cmd, nullptr, 0);
}

int spawnl(int mode, const char* path, const char* arg0, ...) {
    std::vector<const char*> args;
    va_list ap;
    va_start(ap, arg0);
    while (const char* a = va_arg(ap, const char*)) args.push_back(a);
    va_end(ap);
    (void)arg0;  // DOS gives the child no argument 0

    if (mode != 0 || !path) {
        errno = EINVAL_DOS;
        return -1;
    }
    std::vector<std::string> argv;
    std::string host;
    if (is_dos_editor(path)) {
        // The editor is always the user's own: a file of that name in the
        // directory being browsed is not run, whatever it holds.
        argv = users_editor().argv;
        if (argv.empty()) {
            errno = ENOENT_DOS;
            return -1;
        }
        for (const char* a : args) {
            // A listed name whose entry has gone or been replaced is not
            // opened: the editor would make a new file of that name.
            if (bound_name_gone(a)) {
                errno = ENOENT_DOS;
                return -1;
            }
            argv.push_back(host_file_for(a));
        }
    } else if (find_program(path, host)) {
        if (!is_executable_file(host)) {
            errno = EACCES_DOS;
            return -1;
        }
        argv.push_back(host);
        for (const char* a : args) argv.push_back(cp866_to_utf8(a));
    } else {
        errno = ENOENT_DOS;
        return -1;
    }
    return run_child(argv, dos_host_cwd(), {});
}

}  // namespace bp

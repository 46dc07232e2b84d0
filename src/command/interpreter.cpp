#include "command/interpreter.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

#include "command/copy_command.h"
#include "platform/cp866.h"
#include "platform/dos.h"

namespace bp::command {

namespace {

// Words split at blanks; a double-quoted part keeps its blanks, so that a
// name such as "a b.txt" is one word.
std::vector<std::string> split_blanks(const std::string& line) {
    std::vector<std::string> words;
    std::string w;
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (any) words.push_back(w);
            w.clear();
            any = false;
        } else {
            w += c;
            any = true;
        }
    }
    if (any) words.push_back(w);
    return words;
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The existing host entry a DOS name (typed in UTF-8) names, if any.
bool resolve(const std::string& word, std::string& host) {
    std::string dos;
    struct stat st;
    if (!utf8_to_cp866(word, dos) || dos.empty() || dos.size() > 127) return false;
    return dos_host_path(dos.c_str(), host) && ::lstat(host.c_str(), &st) == 0;
}

bool is_dir(const std::string& host) {
    struct stat st;
    return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string base_name(const std::string& path) {
    auto cut = path.rfind('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string dir_name(const std::string& path) {
    auto cut = path.rfind('/');
    return cut == std::string::npos || cut == 0 ? "/" : path.substr(0, cut);
}

// A text as one word for the host shell, whatever it holds.
std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

void say(const std::string& text) { std::cout << text << "\n" << std::flush; }

int do_cd(const std::string& arg) {
    if (arg.empty()) {
        say(prompt().substr(0, prompt().size() - 1));
        return 0;
    }
    std::string dos;
    if (!utf8_to_cp866(arg, dos) || chdir(dos.c_str()) != 0) {
        say("Invalid directory");
        return 1;
    }
    return 0;
}

int do_drive(char letter) {
    int want = (letter & ~0x20) - 'A';
    setdisk(want);
    if (getdisk() != want) {
        say("Invalid drive");
        return 1;
    }
    return 0;
}

// Runs the program file itself: a host executable or a script with a "#!"
// line, by its host path, so that its name is never parsed by a shell.
int run_program(const std::string& host, const std::vector<std::string>& args) {
    bool runnable = ::access(host.c_str(), X_OK) == 0;
    std::string interp;
    if (!runnable) {
        std::FILE* f = std::fopen(host.c_str(), "rb");
        char head[256] = {};
        if (f) {
            std::fgets(head, sizeof head, f);
            std::fclose(f);
        }
        if (std::strncmp(head, "#!", 2) != 0) {
            say("Cannot run " + base_name(host) + ": not a program");
            return 1;
        }
        interp = head + 2;
        while (!interp.empty() && (interp.back() == '\n' || interp.back() == '\r')) interp.pop_back();
    }
    std::vector<std::string> argv = interp.empty() ? std::vector<std::string>{} : split_blanks(interp);
    argv.push_back(host);
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> cargv;
        for (auto& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        ::execv(cargv[0], cargv.data());
        std::fprintf(stderr, "Cannot run %s: %s\n", base_name(host).c_str(), std::strerror(errno));
        ::_exit(127);
    }
    int status = 0;
    while (pid > 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Any other command line: the host shell runs it in the current directory,
// with every word that names an existing DOS entry replaced by that entry's
// host name, quoted, so that a file name never becomes shell syntax.
int run_host(const std::string& line) {
    std::string text;
    std::string word;
    bool first = true;
    auto flush = [&] {
        if (word.empty()) return;
        std::string host;
        if (resolve(word, host)) {
            bool here = dir_name(host) == dos_host_cwd() && word.find_first_of("\\/:") == std::string::npos;
            std::string name = here ? base_name(host) : host;
            text += quoted(first && here ? "./" + name : name);
        } else {
            text += word;
        }
        first = false;
        word.clear();
    };
    for (char c : line) {
        if (c == ' ' || c == '\t') {
            flush();
            text += c;
        } else {
            word += c;
        }
    }
    flush();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::execl("/bin/sh", "sh", "-c", text.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    while (pid > 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

std::string prompt() {
    char dir[64] = "";
    getcurdir(0, dir);
    return std::string(1, static_cast<char>('A' + getdisk())) + ":\\" + cp866_to_utf8(dir) + ">";
}

int run_line(const std::string& line, bool& leave) {
    leave = false;
    std::vector<std::string> w = split_blanks(line);
    if (w.empty()) return 0;
    std::string verb = upper(w[0]);
    if (verb == "EXIT") {
        leave = true;
        return 0;
    }
    if (verb.size() == 2 && verb[1] == ':' && verb[0] >= 'A' && verb[0] <= 'Z' && w.size() == 1) return do_drive(verb[0]);
    if (verb == "CD" || verb == "CHDIR") return do_cd(w.size() > 1 ? w[1] : "");
    if (verb.rfind("CD\\", 0) == 0 || verb.rfind("CD.", 0) == 0) return do_cd(w[0].substr(2));
    if (verb == "COPY") return do_copy(w);
    if (verb == "MOVE") return do_move(w);
    std::string host;
    if (resolve(w[0], host) && !is_dir(host) && ::chdir(dos_host_cwd().c_str()) == 0)
        return run_program(host, std::vector<std::string>(w.begin() + 1, w.end()));
    if (::chdir(dos_host_cwd().c_str()) != 0) {
        say("Current directory is not reachable");
        return 1;
    }
    return run_host(line);
}

int interactive() {
    std::string line;
    int status = 0;
    for (;;) {
        std::cout << prompt() << std::flush;
        if (!std::getline(std::cin, line)) break;
        while (!line.empty() && line.back() == '\r') line.pop_back();
        bool leave = false;
        status = run_line(line, leave);
        if (leave) break;
    }
    return status;
}

}  // namespace bp::command

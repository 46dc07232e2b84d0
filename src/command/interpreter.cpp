#include "command/interpreter.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <vector>

#include "command/say.h"
#include "command/copy_command.h"
#include "command/dos_commands.h"
#include "command/host_line.h"
#include "host/drives/dos_drives.h"
#include "host/programs/programs.h"
#include "host/programs/run_program.h"
#include "host/text/cp866_text.h"
#include "host/text/command_texts.h"
#include "pc/dos.h"
#include "pc/format.h"

namespace bp::command {

namespace {

// Words split at blanks; a double-quoted part keeps its blanks, so that a
// name such as "a b.txt" is one word.
std::vector<std::string> command_words(const std::string& line) {
    std::vector<std::string> words;
    std::string w;
    // The flag any tells an empty quoted word from no word: "" yields one empty word, two blanks
    // in a row yield none. An unclosed quote runs to the end of the line.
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


// A program of the command was stopped; it goes on, and the user sees why
// the screen may have moved.
void say_stopped(pid_t who, int sig) {
    const char* name = sig > 0 ? sigabbrev_np(sig) : nullptr;
    std::string signal = name ? std::string("SIG") + name : "stop signal";
    std::string comm;
    std::ifstream(("/proc/" + std::to_string(who) + "/comm").c_str()) >> comm;
    std::string process = std::to_string(who) + (comm.empty() ? "" : " (" + comm + ")");
    std::cerr << "\r\n" << format_text(ctx(command_text::program_stopped), {process.c_str(), signal.c_str()})
              << "\r\n" << std::flush;
}

int do_cd(const std::string& arg) {
    if (arg.empty()) {
        // CD alone prints the prompt without its final ">".
        say(prompt().substr(0, prompt().size() - 1));
        return 0;
    }
    std::string dos;
    if (!utf8_to_cp866(arg, dos) || chdir(dos.c_str()) != 0) {
        say(ctx(command_text::invalid_directory));
        return 1;
    }
    return 0;
}

int do_drive(char letter) {
    // Clearing bit 0x20 makes the letter upper case: 'c' (0x63) becomes 'C' (0x43), and less 'A'
    // gives drive 2.
    int want = (letter & ~0x20) - 'A';
    setdisk(want);
    // Reading the drive back shows whether the change took effect.
    if (getdisk() != want) {
        say(ctx(command_text::invalid_drive));
        return 1;
    }
    return 0;
}

// Any other command line: the host shell runs it in the current directory,
// made so that a listed name never becomes shell syntax or shadows a command.
int run_host(const std::string& line, const std::vector<word_span>& entry_words) {
    host_line host = make_host_line(line, entry_words);
    if (!host.ok) {
        say(host.error);
        return 1;
    }
    std::string error;
    int status = run_and_wait({"/bin/sh", "-c", host.text}, dos_host_cwd(),
                              {"PATH=" + absolute_path_entries(path_variable())}, error, say_stopped);
    if (status < 0) say(error);
    return status < 0 ? 1 : status;
}

}  // namespace

std::string prompt() {
    char dir[64] = "";
    getcurdir(0, dir);
    return std::string(1, static_cast<char>('A' + getdisk())) + ":\\" + cp866_to_utf8(dir) + ">";
}

int run_line(const std::string& line, bool& leave, const std::vector<word_span>& entry_words) {
    leave = false;
    std::vector<std::string> w = command_words(line);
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
    // DOS words the host does not know by that spelling ("DIR"; "dir" is
    // the host's program) are ours.
    if (own_dos_command(verb) && !host_knows_command(w[0])) return run_dos_command(verb, w, line);
    return run_host(line, entry_words);
}

int interactive() {
    std::string line;
    int status = 0;
    // At our own prompt the keyboard's signals are no one's: they must not
    // end or stop the interpreter the shell is waiting for.
    if (::isatty(STDIN_FILENO))
        for (int sig : {SIGINT, SIGQUIT, SIGTSTP}) ::signal(sig, SIG_IGN);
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

/*
 * Runs DOS commands inside the interpreter and turns each outcome into an exit status of 0 or 1.
 * own_dos_command tells whether a capitalised verb belongs here, and run_dos_command then picks
 * the handler for that verb. Handlers that need a fixed number of names get them through operands,
 * which converts the typed UTF-8 words to CP866 for the DOS calls, and report failures through
 * done_or. DIR and DEL work on the list that search collects. Nothing is remembered here from one
 * command to the next.
 */
#include "command/dos_commands.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <string_view>

#include "command/say.h"
#include "host/text/cp866_text.h"
#include "host/text/command_texts.h"
#include "host/drives/dos_drives.h"
#include "host/files/file_copy.h"
#include "pc/dos.h"
#include "pc/format.h"

// POSIX leaves this declaration to the program. It stands outside bp::command so that it names the
// C library's variable.
extern char** environ;

namespace bp::command {

namespace {


bool to_dos(const std::string& word, std::string& dos) { return utf8_to_cp866(word, dos) && !dos.empty(); }

// Exactly n names after the command word, as DOS names; says what is wrong.
bool operands(const std::vector<std::string>& w, std::size_t n, std::vector<std::string>& dos) {
    // w also holds the command word, hence n + 1.
    if (w.size() != n + 1) {
        say(ctx(w.size() < n + 1 ? command_text::parameter_missing : command_text::too_many_parameters));
        return false;
    }
    for (std::size_t i = 1; i <= n; ++i) {
        std::string d;
        if (!to_dos(w[i], d)) {
            say(format_text(ctx(command_text::file_not_found), {w[i].c_str()}));
            return false;
        }
        dos.push_back(d);
    }
    return true;
}

// Turns the result of a DOS call into an exit status, with a message unless it is 0. Callers that
// already know they failed pass 1 to get the message and the status in one step.
int done_or(int result, command_text failure, const std::string& name) {
    if (result == 0) return 0;
    say(format_text(ctx(failure), {name.c_str()}));
    return 1;
}

std::string date_time(const ffblk& f) {
    char text[32];
    // Both words are packed bit fields. The date has the day in the low 5 bits, the month in the
    // next 4 and the years since 1980 above: 0x5A21 prints as 01.01.2025. The time has the hour in
    // the top 5 bits and the minute in the next 6: 0x6BC0 prints as 13:30. The seconds field is
    // not shown.
    std::snprintf(text, sizeof text, "%02u.%02u.%04u  %2u:%02u", f.ff_fdate & 31u, (f.ff_fdate >> 5) & 15u,
                  1980u + (f.ff_fdate >> 9), f.ff_ftime >> 11, (f.ff_ftime >> 5) & 63u);
    return text;
}

// The names a search finds, taken whole before anything acts on them.
std::vector<ffblk> search(const std::string& pattern, int attrib) {
    std::vector<ffblk> found;
    ffblk f;
    for (int r = findfirst(pattern.c_str(), &f, attrib); r == 0; r = findnext(&f)) found.push_back(f);
    return found;
}

// The separator stays on the result, so a bare name can be appended directly: "C:\TMP\*.BAK" gives
// "C:\TMP\", "A:X" gives "A:", and a plain name gives an empty string.
std::string dir_part(const std::string& dos_pattern) {
    std::size_t cut = dos_pattern.find_last_of("\\:");
    return cut == std::string::npos ? "" : dos_pattern.substr(0, cut + 1);
}

int do_dir(const std::vector<std::string>& w) {
    std::string pattern = "*.*";
    if (w.size() > 2) {
        say(ctx(command_text::too_many_parameters));
        return 1;
    }
    // A word with no DOS spelling must not fall back to the default pattern, which would list
    // files the user did not ask for.
    if (w.size() == 2 && !to_dos(w[1], pattern)) pattern = "";
    std::vector<ffblk> found = search(pattern, FA_DIREC | FA_RDONLY | FA_ARCH);
    if (found.empty()) {
        say(format_text(ctx(command_text::file_not_found), {w.size() == 2 ? w[1].c_str() : "*.*"}));
        return 1;
    }
    unsigned long files = 0, bytes = 0;
    for (const ffblk& f : found) {
        std::string name = f.ff_name, ext;
        std::size_t dot = name.find('.');
        // A dot in first place does not split the name, so the entries "." and ".." stay whole.
        if (dot != std::string::npos && dot != 0) {
            ext = name.substr(dot + 1);
            name.resize(dot);
        }
        char line[96];
        // Directories get a row but do not count in the totals.
        if (f.ff_attrib & FA_DIREC) {
            std::snprintf(line, sizeof line, "%-8s %-3s <DIR>          %s", name.c_str(), ext.c_str(), date_time(f).c_str());
        } else {
            std::snprintf(line, sizeof line, "%-8s %-3s %14llu %s", name.c_str(), ext.c_str(),
                          static_cast<unsigned long long>(ffblk_size(f)), date_time(f).c_str());
            ++files;
            bytes += ffblk_size(f);
        }
        // The row is converted only now: in CP866 a character is one byte, so the padding by bytes
        // above lines up the columns. In UTF-8, names beyond ASCII would shift them.
        say(cp866_to_utf8(line));
    }
    char sum[64];
    std::snprintf(sum, sizeof sum, "%10lu file(s) %14lu bytes", files, bytes);
    say(sum);
    return 0;
}

int do_type(const std::vector<std::string>& w) {
    std::vector<std::string> dos;
    if (!operands(w, 1, dos)) return 1;
    std::string host;
    std::ifstream in;
    if (dos_host_path(dos[0].c_str(), host)) in.open(host, std::ios::binary);
    // A stream that was never opened still tests good, so is_host_file has to agree as well before
    // anything is printed.
    if (!in || !is_host_file(host)) return done_or(1, command_text::file_not_found, w[1]);
    std::cout << in.rdbuf() << std::flush;
    return 0;
}

// Every file the pattern names, or only the one file; all files of a
// directory only after the user said yes.
int do_del(const std::vector<std::string>& w) {
    std::vector<std::string> dos;
    if (!operands(w, 1, dos)) return 1;
    std::string pattern = dos[0];
    // Only the part after the directory decides whether to ask, so "C:\TMP\*.*" asks just as "*.*"
    // does.
    std::string last = pattern.substr(dir_part(pattern).size());
    if (last == "*.*" || last == "*") {
        std::cout << "All files in directory will be deleted!\nAre you sure (Y/N)?" << std::flush;
        std::string answer;
        // Only an answer that starts with y or Y goes on; an empty line or the end of input counts
        // as no.
        if (!std::getline(std::cin, answer) || (answer.rfind("y", 0) != 0 && answer.rfind("Y", 0) != 0)) {
            say("");
            return 1;
        }
    }
    std::vector<ffblk> found = search(pattern, 0);
    if (found.empty()) return done_or(1, command_text::file_not_found, w[1]);
    int status = 0;
    for (const ffblk& f : found) {
        // The search yields bare names, so the pattern's directory goes back in front: A.BAK found
        // by "C:\TMP\*.BAK" becomes "C:\TMP\A.BAK".
        std::string name = dir_part(pattern) + f.ff_name;
        // A file that cannot be deleted is reported and the loop goes on; one failure is enough to
        // make the final status 1.
        if (unlink(name.c_str()) != 0) status = done_or(1, command_text::access_denied, cp866_to_utf8(name));
    }
    return status;
}

int do_ren(const std::vector<std::string>& w) {
    std::vector<std::string> dos;
    if (!operands(w, 2, dos)) return 1;
    // The new name stays in the old one's directory, as on DOS.
    std::string target = dir_part(dos[0]) + dos[1];
    if (rename(dos[0].c_str(), target.c_str()) == 0) return 0;
    // The message names the new name when that one is in the way, otherwise the old one. errno is
    // read while the arguments are built, before done_or prints anything that could change it.
    return done_or(1, errno == EEXIST_DOS || errno == EACCES_DOS ? command_text::file_exists
                                                                 : command_text::file_not_found,
                   errno == EEXIST_DOS || errno == EACCES_DOS ? w[2] : w[1]);
}

// Shared by the commands that hand one name to one DOS call; act must return 0 on success.
int one_name(const std::vector<std::string>& w, int (*act)(const char*), command_text failure) {
    std::vector<std::string> dos;
    if (!operands(w, 1, dos)) return 1;
    return done_or(act(dos[0].c_str()), failure, w[1]);
}

int do_vol(const std::vector<std::string>& w) {
    int drive = getdisk();
    // Drives count from 0 for A. Clearing bit 0x20 makes a small letter a capital, so "c:" gives
    // 2. A word of another shape leaves the current drive chosen.
    if (w.size() > 1 && w[1].size() == 2 && w[1][1] == ':') drive = (w[1][0] & ~0x20) - 'A';
    say(std::string(" Volume in drive ") + static_cast<char>('A' + drive) + " has no label");
    return 0;
}

// The environment, as DOS lists it; this interpreter lives for one line, so
// a variable set here would be lost at once: setting one is refused.
int do_set(const std::vector<std::string>& w) {
    if (w.size() > 1) {
        say(ctx(command_text::too_many_parameters));
        return 1;
    }
    for (char** e = environ; e && *e; ++e) say(*e);
    return 0;
}

// The date or the time, shown; the host's clock is not this program's to set.
int do_clock(const std::string& verb, const std::vector<std::string>& w) {
    if (w.size() > 1) {
        say(ctx(command_text::too_many_parameters));
        return 1;
    }
    std::time_t now = std::time(nullptr);
    char text[64];
    std::strftime(text, sizeof text, verb == "DATE" ? "Current date is %a %d.%m.%Y" : "Current time is %H:%M:%S",
                  std::localtime(&now));
    say(text);
    return 0;
}

}  // namespace

// Keep this list in step with run_dos_command: a verb added only here would reach its last line
// and run as RD.
bool own_dos_command(const std::string& verb) {
    for (std::string_view v : {"CLS", "VER", "VOL", "DIR", "TYPE", "DEL", "ERASE", "REN", "RENAME", "MD", "MKDIR",
                               "RD", "RMDIR", "ECHO", "REM", "PAUSE", "SET", "DATE", "TIME"})
        if (verb == v) return true;
    return false;
}

int run_dos_command(const std::string& verb, const std::vector<std::string>& w, const std::string& line) {
    if (verb == "REM") return 0;
    if (verb == "ECHO") {
        // The rest of the line as typed, quotes and all, as DOS echoes it.
        std::size_t at = line.find_first_not_of(" \t");
        // Skips the four letters of the command word; the one character after them is the
        // separator and is dropped below. "echo  hi" prints " hi" with its second blank kept, and
        // "ECHO." prints an empty line.
        std::string rest = line.substr(at + 4);
        say(rest.empty() ? "ECHO is on" : rest.substr(1));
        return 0;
    }
    if (verb == "PAUSE") {
        std::cout << "Press Enter to continue . . ." << std::flush;
        std::string ignored;
        // The end of input also ends the wait, and the status stays 0.
        std::getline(std::cin, ignored);
        return 0;
    }
    if (verb == "SET") return do_set(w);
    if (verb == "DATE" || verb == "TIME") return do_clock(verb, w);
    if (verb == "CLS") {
        // ANSI sequences: the first moves the cursor to the top left corner, the second erases the
        // screen.
        std::cout << "\033[H\033[2J" << std::flush;
        return 0;
    }
    if (verb == "VER") {
        say("bluepanel-command, DOS commands over the host's files");
        return 0;
    }
    if (verb == "VOL") return do_vol(w);
    if (verb == "DIR") return do_dir(w);
    if (verb == "TYPE") return do_type(w);
    if (verb == "DEL" || verb == "ERASE") return do_del(w);
    if (verb == "REN" || verb == "RENAME") return do_ren(w);
    if (verb == "MD" || verb == "MKDIR") return one_name(w, mkdir, command_text::access_denied);
    // What remains is RD and RMDIR; no test is made, so a new verb needs its branch above this
    // line.
    return one_name(w, rmdir, command_text::access_denied);
}

}  // namespace bp::command

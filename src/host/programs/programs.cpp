/*
 * Turns names and settings into host paths by trying candidates in a fixed order and taking the
 * first that passes. Nothing is started or remembered here: each call asks the file system and the
 * environment anew. A lookup that finds nothing gives an empty string, which callers test for;
 * choose_editor leaves the lookup itself to the find it is given.
 */
#include "host/programs/programs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "host/text/cp866_text.h"
#include "pc/format.h"
#include "pc/texts.h"
#include "host/text/host_texts.h"

namespace bp {

namespace {

// The child starts in another directory: a program found relative to ours
// is handed over with the whole path.
std::string absolute(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    char buf[4096];
    if (!::getcwd(buf, sizeof buf)) return path;
    // In /home/u, "./ed" and "ed" both give "/home/u/ed"; "../ed" keeps its dots, as
    // "/home/u/../ed".
    return std::string(buf) + "/" + (path.rfind("./", 0) == 0 ? path.substr(2) : path);
}

// Splits at white space only: quotes and backslashes are ordinary characters, so an argument
// cannot contain a blank.
std::vector<std::string> blank_separated(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

}  // namespace

bool is_executable_file(const std::string& path) {
    struct stat st {};
    // The S_ISREG test matters because directories usually pass X_OK too, as search permission.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string self_path() {
    char buf[4096];
    // readlink adds no terminating zero, so the string is built from the length n.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

std::string self_directory() {
    std::string exe = self_path();
    return exe.substr(0, exe.empty() ? 0 : exe.rfind('/'));
}

std::string path_variable() {
    const char* p = std::getenv("PATH");
    return p ? p : "/usr/local/bin:/usr/bin:/bin";
}

std::string find_on_path(const std::string& name, const std::string& path_var) {
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return is_executable_file(name) ? absolute(name) : std::string();
    std::size_t from = 0;
    for (;;) {
        std::size_t to = path_var.find(':', from);
        std::string dir = path_var.substr(from, to == std::string::npos ? std::string::npos : to - from);
        // With "/bin::/opt" the second entry is empty and gives "./name", which absolute turns
        // into a path in the current directory. An empty path_var counts as one such entry.
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (is_executable_file(candidate)) return absolute(candidate);
        if (to == std::string::npos) return {};
        from = to + 1;
    }
}

std::string interpreter_path(const char* comspec, const std::string& self_dir, bool* comspec_passed_over) {
    bool set = comspec && *comspec;
    bool usable = set && comspec[0] == '/' && is_executable_file(comspec);
    if (comspec_passed_over) *comspec_passed_over = set && !usable;
    if (usable) return comspec;
    if (self_dir.empty()) return {};
    // Beside the program in the build tree; where the install put it otherwise.
    for (std::string own : {self_dir + "/bluepanel-command",
                            self_dir + "/" BP_INTERPRETER_FROM_BIN "/bluepanel-command"})
        if (is_executable_file(own)) return std::filesystem::path(own).lexically_normal().string();
    return {};
}

editor_choice choose_editor(const char* visual, const char* editor,
                            const std::function<std::string(const std::string&)>& find) {
    struct { const char* name; const char* value; } settings[] = {{"VISUAL", visual}, {"EDITOR", editor}};
    for (const auto& setting : settings) {
        if (!setting.value) continue;
        std::vector<std::string> words = blank_separated(setting.value);
        // A value of blanks only counts as unset, so the next setting is tried.
        if (words.empty()) continue;
        std::string program = find(words[0]);
        if (program.empty())
            return {{}, format_text(cp866_to_utf8(tx(host_text::editor_not_found)).c_str(),
                                    {setting.name, setting.value, words[0].c_str()})};
        // Only the program's word is replaced; its arguments follow unchanged.
        words[0] = program;
        return {words, {}};
    }
    for (const char* common : {"nano", "vi", "vim", "mcedit", "ne"}) {
        std::string program = find(common);
        if (!program.empty()) return {{program}, {}};
    }
    return {{}, cp866_to_utf8(tx(host_text::no_editor))};
}

}  // namespace bp

// Finding the programs the shell runs on the host: a program on the PATH,
// the command interpreter, the user's editor.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace bp {

// Finds an executable on a PATH text (':'-separated, empty entry = current
// directory); a name with a slash is taken as it stands. Empty when none.
std::string find_on_path(const std::string& name, const std::string& path_var);

// The interpreter's host path: COMSPEC when it is an absolute path to an
// executable file (a relative one would run whatever file of that name the
// browsed directory holds), else "bluepanel-command" in self_dir (the
// running program's directory, as in the build tree) or in the installed
// tree's libexec/bluepanel relative to it; empty when there is none.
// comspec_passed_over: COMSPEC was set but not taken.
std::string interpreter_path(const char* comspec, const std::string& self_dir, bool* comspec_passed_over = nullptr);

// The user's editor as a command: VISUAL when set, else EDITOR when set
// (each a program with blank-separated arguments), else the first common
// editor that find locates. A variable that names a program find cannot
// locate gives no editor and the problem, "VISUAL=nosuch ..."; no other
// editor is taken in its place. argv[0] is a host path.
struct editor_choice {
    std::vector<std::string> argv;  // empty when there is no editor
    std::string problem;            // UTF-8, when argv is empty
};
editor_choice choose_editor(const char* visual, const char* editor,
                            const std::function<std::string(const std::string&)>& find);

// A regular file this process may execute.
bool is_executable_file(const std::string& path);

// The running executable's host path, and its directory; empty when they
// cannot be told.
std::string self_path();
std::string self_directory();

// PATH, or the usual directories when it is unset.
std::string path_variable();

}  // namespace bp

// The DOS process services: the command interpreter that COMSPEC names and
// program files run as named. Children run in the video buffer (see
// child_console.h) and the shell waits for them.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace bp {

// Hands cmd (code page 866, at most 123 characters) to the command
// interpreter as one command and waits; an empty cmd runs the interpreter
// interactively. The interpreter's exit status, or -1 without running when
// there is no interpreter or cmd is too long. A null cmd asks whether an
// interpreter is there (1) or not (0).
int system(const char* cmd);

// Mode 0 (wait) only: runs the program file path as named, with the
// arguments after arg0 (arg0 is not passed, as on DOS), the list ending in a
// null. The DOS editor "edit.exe" is the user's editor on the host. The
// program's exit code, or -1 when it cannot be run.
int spawnl(int mode, const char* path, const char* arg0, ...);

// Host pieces, apart so that they can be checked on their own.

// Finds an executable on a PATH text (':'-separated, empty entry = current
// directory); a name with a slash is taken as it stands. Empty when none.
std::string find_on_path(const std::string& name, const std::string& path_var);

// The interpreter's host path: COMSPEC when set, else "bluepanel-command"
// in self_dir (the running program's directory) when it is there; empty
// when there is none.
std::string interpreter_path(const char* comspec, const std::string& self_dir);

// The user's editor as a command: VISUAL, then EDITOR (each a program with
// blank-separated arguments, skipped when its program cannot be found), then
// the first common editor that find locates. argv[0] is a host path; empty
// when there is no editor at all.
std::vector<std::string> choose_editor(const char* visual, const char* editor,
                                       const std::function<std::string(const std::string&)>& find);

}  // namespace bp

// The DOS process services: the command interpreter that COMSPEC names and
// program files run as named. Children draw into the video buffer, as DOS
// programs write into video memory, and the shell waits for them.
#pragma once

namespace bp {

// Hands cmd (code page 866, at most 123 characters) to the command
// interpreter as one command and waits; an empty cmd runs the interpreter
// interactively. The interpreter's exit status, or -1 without running when
// there is no interpreter or cmd is too long. A null cmd asks whether an
// interpreter is there (1) or not (0).
int system(const char* cmd);

// A word of a command text that the shell itself put there for a listed
// entry (Ctrl-Enter): bytes start to start + len of the text.
struct entry_word {
    int start, len;
};

// system, told which words of cmd stand for the listed entries they were
// put there for. The host's interpreter passes each as that entry's host
// name, whatever its letters would mean to the host; on DOS the words are
// the entries' own names and cmd runs as system runs it.
int system_words(const char* cmd, const entry_word* words, int count);

// Mode 0 (wait) only: runs the program file path as named, with the
// arguments after arg0 (arg0 is not passed, as on DOS), the list ending in a
// null. The DOS editor "edit.exe" is the user's editor on the host. The
// program's exit code, or -1 when it cannot be run.
int spawnl(int mode, const char* path, const char* arg0, ...);

// What the user is to read on the user screen before a command runs, in
// code page 866; null when there is nothing to say. That there is no
// command interpreter (every time: nothing can run), or that COMSPEC was
// passed over (the first time only).
const char* interpreter_notice();

// Why spawnl of "edit.exe" would start no editor, in code page 866; null
// when it would start one.
const char* editor_problem();

// Enter on a listed entry: the host entry its DOS name is bound to, run by
// its host path through exec, never through a shell, in the current
// directory. entry_program says whether it would run: 0, or -1 with errno
// ENOENT_DOS when the entry has gone or been replaced since it was listed,
// ENOPATH_DOS when it is a link to nothing, EACCES_DOS when it is no program (a directory, pipe, socket or device, or
// a file without the execute bit). run_entry checks again and runs the very
// file it checked (on the host: the descriptor it opened), and waits: its
// exit status, or -1 as entry_program.
int entry_program(const char* dos_name);
int run_entry(const char* dos_name);

}  // namespace bp

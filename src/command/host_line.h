// A command line for the host shell, made from what the user typed so that
// it runs only what the user meant.
//
// The command word (the first word, and the first after an operator such
// as "|" or ";") is looked for among the host shell's built-ins and on the
// PATH, and nowhere else: a word without a path that names neither is a
// bad command, whatever file of that name the browsed directory holds. A
// command word written with a path names that file (with the execute bit),
// as does one Ctrl-Enter put there that is no command of the host.
//
// Every other word reaches the shell as typed, with two exceptions that
// cannot be mistaken: a word the shell put on the line for a listed entry
// (Ctrl-Enter), and an alias the listing handed out (a NAME~N form). Each
// goes as its entry's host name, quoted, "./name" for a leading "-", so
// that a file name never becomes an option or shell syntax; one whose entry
// has gone or been replaced since it was listed refuses the line. A
// Ctrl-Enter word glued to typed text or inside the user's quotes is still
// a quoted word of its own (the user's quote closed before it, opened again
// after it); where the shell would read it again (inside a command
// substitution, backquotes, a parameter expansion) the line is refused.
#pragma once
#include <string>
#include <vector>

#include "host/programs/entry_words.h"

namespace bp::command {

struct host_line {
    bool ok = false;
    std::string text;   // for "sh -c", when ok
    std::string error;  // what to tell the user, when not ok
};

// line: UTF-8 as typed; entry_words: the words of it the shell put there
// for listed entries (see entry_words.h); names are looked up in the
// current DOS directory.
host_line make_host_line(const std::string& line, const std::vector<word_span>& entry_words = {});

// A command word the host shell runs by that exact spelling: one of its
// built-ins, or a program on the PATH's absolute entries.
bool host_knows_command(const std::string& word);

// A text as one word for the host shell, whatever it holds.
std::string shell_quoted(const std::string& s);

// The PATH without its relative entries ("", "."), which would let the
// browsed directory shadow commands.
std::string absolute_path_entries(const std::string& path_var);

}  // namespace bp::command

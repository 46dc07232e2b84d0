// A command line for the host shell, made from what the user typed so that
// it runs only what the user meant.
//
// The command word (the first word, and the first after an operator such
// as "|" or ";") is looked for among the host shell's built-ins and on the
// PATH before the browsed directory, and there only as a file with the
// execute bit: a local file never shadows a command. A command word written
// with a path names that file.
//
// Every other word that names an entry of the directory it refers to is
// replaced by that entry's host name, quoted, so that a file name never
// becomes shell syntax: an exact host name means itself, a DOS form (any
// case, an alias) the host entry bound to it. A name beginning with "-"
// goes as "./-name", so that it is never read as an option. Quoted words,
// shell operators and words that name nothing stay as typed.
#pragma once
#include <string>

namespace bp::command {

struct host_line {
    bool ok = false;
    std::string text;   // for "sh -c", when ok
    std::string error;  // what to tell the user, when not ok
};

// line: UTF-8 as typed; names are looked up in the current DOS directory.
host_line make_host_line(const std::string& line);

// A text as one word for the host shell, whatever it holds.
std::string shell_quoted(const std::string& s);

// The PATH without its relative entries ("", "."), which would let the
// browsed directory shadow commands.
std::string absolute_path_entries(const std::string& path_var);

}  // namespace bp::command

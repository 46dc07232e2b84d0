// Every text the command interpreter (and the host copy it runs) shows, in
// the language the user's locale chose (pc/language.h). The interpreter
// writes to a host terminal, so these are UTF-8; the tables, one a
// language, are in command_texts.cpp. Host only: the DOS build has its own
// interpreter.
#pragma once
#include "pc/language.h"

namespace bp {

enum class command_text : unsigned char {
    parameter_missing,
    too_many_parameters,
    file_not_found,          // "%s" the name
    invalid_path,            // "%s" the name
    copied_onto_itself,
    file_exists,             // "%s" the name
    cannot_copy,             // "%s" source, "%s" target, "%s" why
    one_copied,
    access_denied,           // "%s" the name
    one_moved,
    cannot_move,             // "%s" source, "%s" target, "%s" why
    copied_source_stays,     // "%s" source, "%s" target, "%s" why
    gone_since_listed,       // "%s" the word
    cannot_run,              // "%s" the word
    invalid_directory,
    invalid_drive,
    progress_of,             // between the bytes done and all of them
    cancelled,
    source_changed_in_copy,
    not_a_regular_file,
    source_changed_in_move,
    bound_word_nested,       // "%s" the word
    bad_command,
    program_stopped,         // "%s" the process, "%s" the signal's name
    count
};

// The text in the current language (ui_language).
const char* ctx(command_text t);

}  // namespace bp

// The texts only the host's seam shows (a missing interpreter or editor, a
// child that cannot run, a terminal too small), in the language the user's
// locale chose and in code page 866, as the shell's own (pc/texts.h): kept
// out of the DOS program, whose image has no byte to spare. The tables are
// in host_texts.cpp.
#pragma once
#include "pc/language.h"

namespace bp {

enum class host_text : unsigned char {
    interpreter_not_found,  // "%s" where it was looked for
    comspec_passed_over,    // "%s" COMSPEC=..., "%s" the interpreter used
    editor_not_found,       // "%s" VISUAL or EDITOR, "%s" its value, "%s" the program
    no_editor,
    child_bad_directory,
    child_bad_command,
    child_not_started,
    terminal_too_small,  // "%d" x "%d" the size needed, then "%d" x "%d" the terminal's
    count
};

// The text in the current language (ui_language).
const char* tx(host_text t);

}  // namespace bp

// The machine's drives, current directories, aliases and bindings handed
// from the shell to its command interpreter and back, through a file that
// has no name: the interpreter inherits its descriptor, whose number
// BLUEPANEL_STATE_FD gives, so that no file outlives a killed shell and
// nobody else can reach it. One module writes and reads it, and says when
// either fails: an interpreter that went on without the state would act in
// other directories than the user sees.
//
// The text is a header line, then one line per fact: a kind and its words.
// Each part of the machine gives its lines and takes them back (drive_lines,
// alias_lines, binding_lines); only this module knows the text.
#pragma once
#include <string>

namespace bp {

namespace dosfs {
// Any byte string as one blank-free word of the text, and back (false when
// malformed).
std::string state_word(const std::string& s);
bool state_unword(const std::string& word, std::string& out);
}  // namespace dosfs

// The machine's state as text, so that a child (the command interpreter)
// continues from it and hands it back; a text that does not load leaves the
// machine as it was.
std::string dos_state_save();
bool dos_state_load(const std::string& state);

constexpr const char state_variable[] = "BLUEPANEL_STATE_FD";

// Writes the machine's state into the open file (replacing what it held);
// false with a message.
bool save_machine_state(int fd, std::string& error);
// Makes the file's state the machine's; false with a message, and the
// machine as it was.
bool load_machine_state(int fd, std::string& error);
// The descriptor a BLUEPANEL_STATE_FD value names, kept from the programs
// this one runs; -1 with a message when it names no open descriptor.
int inherited_state(const char* value, std::string& error);

// One hand-over: an unnamed file holding the state, its descriptor for the
// child, read back when the child has ended, closed afterwards.
class state_handover {
public:
    state_handover() = default;
    ~state_handover();
    state_handover(const state_handover&) = delete;
    state_handover& operator=(const state_handover&) = delete;

    // Before the run: the environment entry for the child; false with a
    // message when the state could not be written.
    bool give(std::string& env_entry, std::string& error);
    // The descriptor the child must inherit.
    int fd() const { return fd_; }
    // After the run: the child's state becomes the machine's.
    bool take_back(std::string& error);

private:
    int fd_ = -1;
};

}  // namespace bp

// The machine's drives, current directories, aliases and bindings handed
// from the shell to its command interpreter and back, through a file that
// has no name: the interpreter inherits its descriptor, whose number
// BLUEPANEL_STATE_FD gives, so that no file outlives a killed shell and
// nobody else can reach it. One module writes and reads it, and says when
// either fails: an interpreter that went on without the state would act in
// other directories than the user sees.
#pragma once
#include <string>

namespace bp {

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

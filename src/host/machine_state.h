// The machine's drives, current directories, aliases and bindings handed
// from the shell to its command interpreter and back, through a file that
// BLUEPANEL_STATE names. One module writes and reads that file, and says
// when either fails: an interpreter that went on without the state would act
// in other directories than the user sees.
#pragma once
#include <string>

namespace bp {

constexpr const char state_variable[] = "BLUEPANEL_STATE";

// Writes the machine's state to the file; false with a message.
bool save_machine_state(const std::string& file, std::string& error);
// Makes the file's state the machine's; false with a message, and the
// machine as it was.
bool load_machine_state(const std::string& file, std::string& error);

// One hand-over: a temporary file holding the state, named in the child's
// environment, read back when the child has ended, removed afterwards.
class state_handover {
public:
    state_handover() = default;
    ~state_handover();
    state_handover(const state_handover&) = delete;
    state_handover& operator=(const state_handover&) = delete;

    // Before the run: the environment entry for the child; false with a
    // message when the state could not be written.
    bool give(std::string& env_entry, std::string& error);
    // After the run: the child's state becomes the machine's.
    bool take_back(std::string& error);

private:
    std::string file_;
};

}  // namespace bp

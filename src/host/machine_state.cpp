#include "host/machine_state.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/dos_drives.h"

namespace bp {

bool save_machine_state(const std::string& file, std::string& error) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << dos_state_save();
    out.close();
    if (out) return true;
    error = "cannot write the machine's state to " + file + ": " + std::strerror(errno);
    return false;
}

bool load_machine_state(const std::string& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        error = "cannot read the machine's state from " + file;
        return false;
    }
    if (dos_state_load(text.str())) return true;
    error = "the machine's state in " + file + " is not one this program reads";
    return false;
}

state_handover::~state_handover() {
    if (!file_.empty()) ::unlink(file_.c_str());
}

bool state_handover::give(std::string& env_entry, std::string& error) {
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/bluepanel-state-XXXXXX";
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        error = "cannot make a file for the machine's state in " + name.substr(0, name.rfind('/')) + ": " +
                std::strerror(errno);
        return false;
    }
    ::close(fd);
    file_ = name;
    if (!save_machine_state(file_, error)) return false;
    env_entry = std::string(state_variable) + "=" + file_;
    return true;
}

bool state_handover::take_back(std::string& error) { return load_machine_state(file_, error); }

}  // namespace bp

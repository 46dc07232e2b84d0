// Esc typed on the terminal while a long task runs: the terminal is read
// without waiting for a line while an esc_watch lives.
#pragma once
#include <termios.h>

namespace bp {

class esc_watch {
public:
    esc_watch();
    ~esc_watch();
    esc_watch(const esc_watch&) = delete;
    esc_watch& operator=(const esc_watch&) = delete;
    bool pressed();

private:
    bool active_ = false;
    bool seen_ = false;
    termios saved_{};  // the terminal's settings, put back at the end
};

}  // namespace bp

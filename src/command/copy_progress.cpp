#include "command/copy_progress.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace bp::command {

namespace {

using std::chrono::milliseconds;

constexpr auto quiet_for = milliseconds(500);
constexpr auto update_every = milliseconds(250);
constexpr std::size_t line_width = 79;  // the last column would wrap

}  // namespace

std::string size_text(double bytes) {
    const char* units[] = {"B", "KB", "MB", "GB", "TB"};
    int u = 0;
    while (bytes >= 1024 && u < 4) {
        bytes /= 1024;
        ++u;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, u == 0 ? "%.0f %s" : "%.1f %s", bytes, units[u]);
    return buf;
}

copy_progress::copy_progress(std::string name, std::ostream& out, clock_fn clock, cancel_fn cancel)
    : name_(std::move(name)), out_(out), clock_(std::move(clock)), cancel_(std::move(cancel)) {
    start_ = last_ = clock_();
}

void copy_progress::copied(long long done, long long total) {
    auto now = clock_();
    if (now - start_ < quiet_for || (shown_ && now - last_ < update_every)) return;
    last_ = now;
    double seconds = std::chrono::duration<double>(now - start_).count();
    int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
    std::string tail = "  " + std::to_string(percent) + "%  " + size_text(static_cast<double>(done)) + " of " +
                       size_text(static_cast<double>(total)) + "  " + size_text(done / seconds) + "/s";
    std::string name = name_;
    if (name.size() + tail.size() > line_width) name = name.substr(0, line_width - std::min(line_width, tail.size()));
    std::string line = name + tail;
    line.resize(line_width, ' ');
    out_ << '\r' << line << std::flush;
    shown_ = true;
}

void copy_progress::finish() {
    if (!shown_) return;
    out_ << '\r' << std::string(line_width, ' ') << '\r' << std::flush;
    shown_ = false;
}

esc_watch::esc_watch() {
    if (!::isatty(0) || ::tcgetattr(0, &saved_) != 0) return;
    termios t = saved_;
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    active_ = ::tcsetattr(0, TCSANOW, &t) == 0;
}

esc_watch::~esc_watch() {
    if (active_) ::tcsetattr(0, TCSANOW, &saved_);
}

bool esc_watch::pressed() {
    char buf[64];
    ssize_t n;
    while (active_ && !seen_ && (n = ::read(0, buf, sizeof buf)) > 0)
        seen_ = std::memchr(buf, 0x1b, static_cast<std::size_t>(n)) != nullptr;
    return seen_;
}

}  // namespace bp::command

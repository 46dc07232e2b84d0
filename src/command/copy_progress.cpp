#include "command/copy_progress.h"

#include <cstdio>
#include <cstring>

#include "pc/command_texts.h"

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
    std::string tail = "  " + std::to_string(percent) + "%  " + size_text(static_cast<double>(done)) + ctx(command_text::progress_of) +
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

}  // namespace bp::command

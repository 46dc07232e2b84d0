/*
 * Draws the progress line of one copy and wipes it again. The copy reports to copied(), which
 * paces itself by the clock and rewrites the line in place after a carriage return; finish()
 * blanks it. The shown_ flag ties the two, so a copy that never drew leaves the screen alone.
 * Other messages belong after finish(), or they would land on the progress line.
 */
#include "command/copy_progress.h"

#include <cstdio>
#include <cstring>

#include "host/text/command_texts.h"

namespace bp::command {

namespace {

using std::chrono::milliseconds;

constexpr auto quiet_for = milliseconds(500);
constexpr auto update_every = milliseconds(250);
constexpr std::size_t line_width = 79;  // the last column would wrap

// The line is UTF-8 and the terminal counts characters: a character's
// continuation bytes take no column.
bool continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t columns(const std::string& s) {
    std::size_t n = 0;
    for (char c : s) n += continues(c) ? 0 : 1;
    return n;
}

// The first n characters, never a part of one.
std::string first_columns(const std::string& s, std::size_t n) {
    std::size_t at = 0;
    for (std::size_t seen = 0; at < s.size(); ++at) {
        // Stops at the first byte of character n + 1, so the continuation bytes of character n are
        // still taken.
        if (!continues(s[at]) && seen++ == n) break;
    }
    return s.substr(0, at);
}

}  // namespace

std::string size_text(double bytes) {
    const char* units[] = {"B", "KB", "MB", "GB", "TB"};
    int u = 0;
    // 1536 becomes "1.5 KB"; beyond TB only the number grows.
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
    // Past this test at least half a second has gone by, so the rate below never divides by zero.
    if (now - start_ < quiet_for || (shown_ && now - last_ < update_every)) return;
    last_ = now;
    double seconds = std::chrono::duration<double>(now - start_).count();
    int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
    std::string tail = "  " + std::to_string(percent) + "%  " + size_text(static_cast<double>(done)) + ctx(command_text::progress_of) +
                       size_text(static_cast<double>(total)) + "  " + size_text(done / seconds) + "/s";
    std::size_t tail_width = columns(tail);
    // The name gives way to the figures: a tail of 30 columns leaves it 49. The min keeps the
    // unsigned subtraction from wrapping.
    std::string name = first_columns(name_, line_width - std::min(line_width, tail_width));
    std::string line = name + tail;
    // Blanks up to the full width cover what a longer earlier line left behind.
    line.append(line_width - std::min(line_width, columns(line)), ' ');
    out_ << '\r' << line << std::flush;
    shown_ = true;
}

void copy_progress::finish() {
    if (!shown_) return;
    out_ << '\r' << std::string(line_width, ' ') << '\r' << std::flush;
    shown_ = false;
}

}  // namespace bp::command

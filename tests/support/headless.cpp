/*
 * Plays the user to a program on the virtual PC and reads the screen it leaves. A run resets the
 * machine, installs a key source as the front end, calls the program and turns the exception that
 * ends it into a run_outcome. During run_with_keys, running_script points at the local source, so
 * type_ahead and arrive_together can add keys from inside the run; at other times they do nothing.
 * The screen readers index the video buffer directly and need no key source.
 */
#include "headless.h"
#include "host/pc/front_end.h"

#include <cstring>

#include "host/terminal/scancodes.h"
#include "host/text/cp866_text.h"
#include "pc/machine.h"
#include "pc/video.h"

namespace bp::test {

std::uint16_t key_char(char c) { return ascii_key(c); }

std::vector<std::uint16_t> key_text(const std::string& text) {
    std::vector<std::uint16_t> keys;
    for (char c : text) keys.push_back(key_char(c));
    return keys;
}

// before_key runs first, so keys it adds through arrive_together land behind this one in the same
// wait.
bool scripted_keys::wait_keys(key_queue& q) {
    if (next_ >= script_.size()) return false;
    if (before_key) before_key(next_);
    q.push_back({script_[next_++], 0});
    q.insert(q.end(), together.begin(), together.end());
    together.clear();
    return true;
}

void scripted_keys::poll_keys(key_queue& q) {
    q.insert(q.end(), ahead.begin(), ahead.end());
    ahead.clear();
}

// A read may decode to no key, so reads are taken until one does or none are left; a queue that
// already holds keys uses up no read.
bool terminal_reads::wait_keys(key_queue& q) {
    while (q.empty() && next_ < reads_.size()) {
        const std::string& r = reads_[next_++];
        decoder_.feed(r.data(), r.size(), q);
        // Quiet after each read, but shorter than an open paste's wait.
        if (decoder_.pending()) decoder_.flush_pending(q);
    }
    return !q.empty();
}

namespace {

// After machine_halt, exited stays false and status 0.
run_outcome run_in_front_of(const std::function<void()>& program, front_end& source) {
    set_front_end(&source);
    run_outcome out;
    try {
        program();
    } catch (const program_exit& e) {
        out.exited = true;
        out.status = e.status;
    } catch (const machine_halt&) {
    }
    set_front_end(nullptr);
    return out;
}

}  // namespace

namespace {
scripted_keys* running_script = nullptr;
}

void type_ahead(std::uint16_t code, unsigned paste) {
    if (running_script) running_script->ahead.push_back({code, paste});
}

void arrive_together(std::uint16_t code) {
    if (running_script) running_script->together.push_back({code, 0});
}

run_outcome run_with_keys(const std::function<void()>& program, std::vector<std::uint16_t> keys,
                          const std::function<void(std::size_t)>& before_key) {
    machine_reset();
    scripted_keys source(std::move(keys));
    source.before_key = before_key;
    running_script = &source;
    run_outcome out = run_in_front_of(program, source);
    running_script = nullptr;
    // Counts the script only, not keys still held in ahead or together.
    out.keys_left = source.left();
    return out;
}

run_outcome run_with_reads(const std::function<void()>& program, std::vector<std::string> reads) {
    machine_reset();
    terminal_reads source(std::move(reads));
    return run_in_front_of(program, source);
}

// Both end columns are included: 78 to 80 reads cells 77, 78 and 79 of the row.
std::string screen_bytes(int row, int col_from, int col_to) {
    std::string s;
    for (int c = col_from; c <= col_to; ++c) s += static_cast<char>((*screen_ptr)[row - 1][c - 1].ch);
    return s;
}

std::string screen_text(int row, int col_from, int col_to) {
    std::string out;
    for (unsigned char b : screen_bytes(row, col_from, col_to)) append_utf8(out, cp866_glyph[b]);
    return out;
}

// The column comes first here, unlike in screen_text and attrs_are.
unsigned char attr_at(int col, int row) { return (*screen_ptr)[row - 1][col - 1].attr; }
unsigned char char_at(int col, int row) { return (*screen_ptr)[row - 1][col - 1].ch; }

bool attrs_are(int row, int col_from, int col_to, unsigned char attr) {
    for (int c = col_from; c <= col_to; ++c)
        if (attr_at(c, row) != attr) return false;
    return true;
}

}  // namespace bp::test

// The real terminal in front of the virtual PC: shows the video buffer
// (through its own writer where the terminal speaks ANSI with UTF-8, else
// through curses) and turns the terminal's bytes into BIOS key codes.
//
// The terminal is taken only at the first present or key wait, so that a
// start-up failure printed on stderr stays readable. Curses writes into a
// pipe that the view empties to the terminal: that way every byte sent is
// counted, and the terminal modes stay in the view's own hands.
#pragma once
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "host/terminal/curses_painter.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/screen_writer.h"
#include "host/pc/front_end.h"
#include "pc/video.h"

struct screen;

namespace bp {

class terminal_view : public front_end {
public:
    terminal_view() = default;
    ~terminal_view() override;
    terminal_view(const terminal_view&) = delete;
    terminal_view& operator=(const terminal_view&) = delete;

    void present() override;
    bool wait_keys(key_queue& q) override;
    void poll_keys(key_queue& q) override;
    int raw_input_fd() override;
    void child_running(bool running) override;
    void child_modes(bool shown, int mouse) override;
    void want_mouse(bool on) override { shell_mouse_ = on; }
    int child_rows() override;

    // Gives the terminal back, showing the last screen, the cursor at the
    // console cursor and the modes as they were. Safe to call twice.
    void shutdown();

    // Bytes sent to the terminal so far.
    std::uint64_t bytes_written() const { return bytes_; }

    // From signal handlers (no heap, no curses). emergency_restore gives the
    // terminal back for good; lend_terminal gives it back for a stop, and
    // retake_terminal takes it again when the process goes on (the main
    // loop then redraws everything, told through the resize pipe).
    void emergency_restore();
    void lend_terminal();
    void retake_terminal();

private:
    void start();
    void take_size();
    void show_notice();
    unsigned long long paint_last_screen();  // the bytes it wrote
    void pump();  // curses' output, from the pipe to the terminal
    void send(const char* text);  // straight to the terminal, counted
    void set_mouse_mode(int mouse);
    bool read_input(key_queue& q);  // false when nothing could be read
    void read_waiting(key_queue& q);  // every byte that waits, without waiting
    void take_keys(const char* bytes, std::size_t n, key_queue& q);
    void flush_keys(key_queue& q);  // what the decoder holds, after its wait
    void settle_keys(key_queue& q, std::size_t had);  // beeps; drops keys the user cannot see
    void notice_keys(key_queue& q, std::size_t had);  // the ways out of the notice
    bool too_small() const;
    int shown_rows() const;  // of the PC's screen: 25, or 24 without its last

    bool started_ = false;
    bool ended_ = false;
    bool own_tty_ = false;
    int in_fd_ = -1, out_fd_ = -1;
    int pipe_r_ = -1, pipe_w_ = -1;
    FILE* curses_out_ = nullptr;
    FILE* curses_in_ = nullptr;
    ::screen* screen_ = nullptr;
    termios saved_{}, raw_{};
    bool have_saved_ = false;
    volatile bool lent_ = false;  // given back for a stop
    bool child_running_ = false;
    // The running child's cursor and mouse modes.
    bool cursor_hidden_ = false;
    volatile int mouse_mode_ = 0;
    bool shell_mouse_ = false;  // the shell's key wait takes the mouse

    int term_rows_ = 0, term_cols_ = 0;
    int colours_ = 0;
    bool utf8_ = true;
    bool full_redraw_ = true;
    bool notice_shown_ = false;
    unsigned beeps_seen_ = 0;
    unsigned refusals_seen_ = 0;
    std::uint64_t bytes_ = 0;
    key_decoder decoder_;
    std::chrono::steady_clock::time_point last_input_{};
    std::optional<screen_writer> writer_;  // where the terminal speaks ANSI
    curses_painter curses_;                // where it does not
};

}  // namespace bp

// The terminal given back and taken again: lent for a stop and retaken on
// a continue, given back for good on a fatal signal (terminal_signals) and
// at the end. What the signal handlers call uses neither the heap nor
// curses.
#include "host/terminal/terminal_view.h"

#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/terminal/last_screen.h"
#include "host/terminal/raw_writer.h"
#include "host/terminal/terminal_modes.h"
#include "host/terminal/terminal_probe.h"
#include "host/terminal/terminal_signals.h"
#include "host/terminal/terminal_tty.h"
#include "pc/video.h"

namespace bp {

using namespace terminal_modes;

// The last screen on the terminal's own screen, as the program leaves it
// (row 25 blank, the cursor at its start, as after F10). Heap-free, for the
// signal handlers.
unsigned long long terminal_view::paint_last_screen() {
    static screen_array last;
    std::memcpy(&last, screen_ptr, sizeof last);
    for (texel_struct& t : last[screen_rows - 1]) t = {' ', 0x0F};
    int rows = screen_rows, cols = screen_cols;
    query_size(out_fd_, rows, cols);
    raw_writer out(out_fd_);
    paint_screen(out, last, colours_, utf8_, rows, cols, 0, screen_rows - 1);
    return out.written();
}

void terminal_view::emergency_restore() {
    if (!started_ || ended_) return;
    ended_ = true;
    lend_terminal();
}

void terminal_view::lend_terminal() {
    if (!started_ || !screen_ || lent_) return;
    lent_ = true;
    write_all(out_fd_, keys_off, std::strlen(keys_off));
    if (mouse_mode_ != 0) write_all(out_fd_, mouse_off, sizeof mouse_off - 1);
    write_all(out_fd_, exit_sequence, exit_sequence_len);
    if (writer_) writer_->cursor_told(true);  // the exit sequence shows it
    paint_last_screen();
    if (have_saved_) ::tcsetattr(in_fd_, TCSADRAIN, &saved_);
}

void terminal_view::retake_terminal() {
    if (!started_ || ended_ || !screen_) return;
    // Whoever had the terminal meanwhile may have changed its modes, even
    // without it being lent (a stop that could not be caught).
    if (have_saved_) ::tcsetattr(in_fd_, TCSADRAIN, &raw_);
    if (!lent_) return;
    lent_ = false;
    write_all(out_fd_, enter_sequence, enter_sequence_len);
    const char* mouse = mouse_on[mouse_mode_];
    if (!child_running_) {
        write_all(out_fd_, keys_on, std::strlen(keys_on));
        write_all(out_fd_, mouse, std::strlen(mouse));
        return;
    }
    write_all(out_fd_, child_keys_on, std::strlen(child_keys_on));
    write_all(out_fd_, mouse, std::strlen(mouse));
    if (cursor_hidden_) write_all(out_fd_, cursor_hide, sizeof cursor_hide - 1);
    if (writer_) writer_->cursor_told(!cursor_hidden_);
}

void terminal_view::shutdown() {
    if (!started_) return;
    if (!ended_ && screen_) {
        ended_ = true;
        send(keys_off);
        if (mouse_mode_ != 0) send(mouse_off);
        ::endwin();
        pump();
        // curses may have left the alternate screen and with it the picture:
        // paint the last screen again on the terminal's own screen.
        bytes_ += paint_last_screen();
    }
    ended_ = true;
    if (have_saved_) ::tcsetattr(in_fd_, TCSADRAIN, &saved_);
    have_saved_ = false;
    restore_terminal_signals(this);
    if (screen_) {
        ::delscreen(screen_);
        screen_ = nullptr;
    }
    if (curses_out_) std::fclose(curses_out_);
    if (curses_in_) std::fclose(curses_in_);
    curses_out_ = curses_in_ = nullptr;
    close_resize_pipe();
    for (int* fd : {&pipe_r_, &pipe_w_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    if (own_tty_) ::close(in_fd_);
    own_tty_ = false;
    in_fd_ = out_fd_ = -1;
    started_ = false;
    // Said once the screen is given back, where it stays readable.
    if (const char* stand_in = stand_in_description()) {
        const char* term = std::getenv("TERM");
        std::fprintf(stderr, "bluepanel: the terminal type \"%s\" has no description here (TERM); it ran as %s\n",
                     term ? term : "", stand_in);
    }
}

}  // namespace bp

#include "host/terminal/terminal_view.h"

#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "host/pc/cell_marks.h"
#include "host/text/cp866_text.h"
#include "host/terminal/screen_writer.h"
#include "host/terminal/size_notice.h"
#include "host/terminal/terminal_probe.h"
#include "host/terminal/terminal_keys.h"
#include "host/terminal/terminal_modes.h"
#include "host/terminal/terminal_signals.h"
#include "host/terminal/terminal_tty.h"
#include "pc/console.h"
#include "pc/cp866.h"
#include "pc/format.h"
#include "pc/keys.h"
#include "pc/machine.h"
#include "pc/texts.h"
#include "host/text/host_texts.h"

namespace bp {

using namespace terminal_modes;

terminal_view::~terminal_view() { shutdown(); }

void terminal_view::start() {
    if (started_ || ended_) return;
    started_ = true;
    std::setlocale(LC_CTYPE, "");
    utf8_ = std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;

    tty_fds tty;
    if (!open_tty(tty)) {
        ended_ = true;
        throw std::runtime_error("no terminal to run in");
    }
    in_fd_ = tty.in;
    out_fd_ = tty.out;
    own_tty_ = tty.own;

    if (::tcgetattr(in_fd_, &saved_) == 0) {
        have_saved_ = true;
        raw_ = raw_modes(saved_);
        ::tcsetattr(in_fd_, TCSADRAIN, &raw_);
    }

    int p[2];
    if (::pipe2(p, O_CLOEXEC) != 0 || !open_resize_pipe()) {
        shutdown();
        throw std::runtime_error("no pipe for the terminal");
    }
    pipe_r_ = p[0];
    pipe_w_ = p[1];
    ::fcntl(pipe_r_, F_SETFL, O_NONBLOCK);
#ifdef F_SETPIPE_SZ
    ::fcntl(pipe_w_, F_SETPIPE_SZ, 1 << 20);  // a whole redraw never blocks curses
#endif

    install_terminal_signals(this);  // before curses starts

    curses_out_ = ::fdopen(pipe_w_, "w");
    curses_in_ = ::fdopen(::dup(in_fd_), "r");
    if (curses_out_) pipe_w_ = -1;  // the FILE owns it now
    screen_ = curses_out_ && curses_in_ ? start_curses(out_fd_, curses_out_, curses_in_) : nullptr;
    if (!screen_) {
        shutdown();
        throw std::runtime_error("this terminal type is unknown (TERM)");
    }
    ::set_term(screen_);
    ::raw();
    ::noecho();
    ::nonl();
    ::keypad(stdscr, FALSE);
    ::typeahead(-1);  // never cut a redraw short: the view reads the keys itself
    ::leaveok(stdscr, FALSE);
    if (::has_colors()) {
        ::start_color();
        // Every cell names its colours; the terminal's own then serve for
        // clearing, which spares a screenful of coloured blanks on terminals
        // that cannot erase in colour.
        ::use_default_colors();
        colours_ = COLORS;
    }
    curses_.start(colours_, utf8_);
    make_terminal_modes();
    install_key_strings(terminal_key_strings(have_saved_ ? saved_.c_cc[VERASE] : 0));
    take_size();
    if (utf8_ && speaks_ansi(colours_)) {
        // Curses still takes the screen (the alternate screen, the modes);
        // the cells are then written by the view's own writer.
        ::wrefresh(stdscr);
        writer_.emplace(colours_, !(::tigetflag("am") == 1 && ::tigetflag("xenl") != 1));
    }
    pump();
    send(keys_on);
}

void terminal_view::take_size() {
    int rows = 25, cols = 80;
    if (!query_size(out_fd_, rows, cols)) {
        rows = LINES;
        cols = COLS;
    }
    term_rows_ = rows;
    term_cols_ = cols;
    ::resizeterm(rows, cols);
    ::clearok(curscr, TRUE);
    ::werase(stdscr);
    full_redraw_ = true;
    notice_shown_ = false;
}

void terminal_view::show_notice() {
    if (notice_shown_) return;
    notice_shown_ = true;
    std::string text = format_text(tx(host_text::terminal_too_small), {least_cols, least_rows, term_cols_, term_rows_});
    ::werase(stdscr);
    int row = 0;
    for (const std::string& line : notice_lines(text, term_cols_, term_rows_, utf8_))
        ::mvwaddstr(stdscr, row++, 0, line.c_str());
    ::wrefresh(stdscr);
    pump();
}

// At 24 rows the key bar is left out; a child's screen is then its last
// 24 rows (its pseudo-terminal has as many), the panel's its first.
int terminal_view::shown_rows() const { return term_rows_ >= screen_rows ? screen_rows : least_rows; }

int terminal_view::child_rows() {
    start();
    if (ended_) return screen_rows;
    if (drain_resizes()) {
        take_size();
        present();
    }
    return shown_rows();
}

void terminal_view::present() {
    start();
    if (ended_) return;
    if (!child_running_) set_mouse_mode(shell_mouse_ ? 1 : 0);
    if (drain_resizes()) take_size();
    if (too_small()) {
        show_notice();
        return;
    }
    // The own writer where the terminal speaks ANSI: curses always ends an
    // update with an attribute reset and sends foreground and background
    // apart, which more than doubles the bytes of a small change.
    cell_painter& painter = writer_ ? static_cast<cell_painter&>(*writer_) : curses_;
    int rows = shown_rows(), top = child_running_ ? screen_rows - rows : 0;
    if (writer_) writer_->clip(rows, screen_cols, top);
    else curses_.clip(rows, top);
    if (full_redraw_) {
        painter.forget();
        full_redraw_ = false;
    }
    int col, row;
    console_cursor(col, row);
    unsigned beeps = console_beeps();
    bool beeped = beeps != beeps_seen_;
    beeps_seen_ = beeps;
    std::string out;
    string_sink sink(out);
    painter.paint({*screen_ptr, &cell_marks, row, col, !cursor_hidden_, beeped}, sink);
    write_all(out_fd_, out.data(), out.size());
    bytes_ += out.size();
    pump();
}

void terminal_view::pump() {
    if (curses_out_) std::fflush(curses_out_);
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(pipe_r_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        write_all(out_fd_, buf, static_cast<std::size_t>(n));
        bytes_ += static_cast<std::uint64_t>(n);
    }
}

bool terminal_view::too_small() const { return term_rows_ < least_rows || term_cols_ < least_cols; }

void terminal_view::take_keys(const char* bytes, std::size_t n, key_queue& q) {
    last_input_ = std::chrono::steady_clock::now();
    std::size_t had = q.size();
    decoder_.feed(bytes, n, q);
    settle_keys(q, had);
}

void terminal_view::settle_keys(key_queue& q, std::size_t had) {
    if (decoder_.refusals() != refusals_seen_) {
        refusals_seen_ = decoder_.refusals();
        ::beep();
        pump();
    }
    if (too_small()) notice_keys(q, had);
}

// Keys pressed while the notice hides the screen would act on a screen the
// user cannot see; only the ways out the notice names act: F10 ends the
// shell (status 1, as F10 does), Ctrl-C and Ctrl-\ are the interrupt and
// the quit they would be in a terminal of their own.
void terminal_view::notice_keys(key_queue& q, std::size_t had) {
    for (std::size_t k = had; k < q.size(); ++k) {
        std::uint16_t code = q[k].code;
        if (code == bios_key::f10) {
            q.resize(had);
            exit(1);
        }
        if ((code & 0xFF) == 0x03 || (code & 0xFF) == 0x1C) {
            q.resize(had);
            std::raise((code & 0xFF) == 0x03 ? SIGINT : SIGQUIT);
            return;
        }
    }
    q.resize(had);
}

bool terminal_view::read_input(key_queue& q) {
    char buf[512];
    ssize_t n = ::read(in_fd_, buf, sizeof buf);
    if (n <= 0) return false;
    take_keys(buf, static_cast<std::size_t>(n), q);
    return true;
}

bool terminal_view::wait_keys(key_queue& q) {
    start();  // the keyboard has just presented the screen
    if (ended_) return false;
    for (;;) {
        pollfd fds[2] = {{in_fd_, POLLIN, 0}, {resize_fd(), POLLIN, 0}};
        int r = ::poll(fds, 2, decoder_.wait_ms());
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (r == 0) {  // quiet after an Esc, a broken-off sequence, an open paste
            flush_keys(q);
            if (!q.empty()) return true;
            continue;
        }
        if (fds[1].revents & POLLIN) present();  // resized or resumed: redraw, keep waiting
        if (fds[0].revents & POLLIN) {
            char buf[512];
            ssize_t n = ::read(in_fd_, buf, sizeof buf);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0) return false;  // the terminal has gone
            take_keys(buf, static_cast<std::size_t>(n), q);
            // What the terminal sent together (a burst of typing, a paste
            // without brackets, a program's keys) is all this wait's.
            read_waiting(q);
            if (!q.empty()) return true;
        } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            return false;
        }
    }
}

// A lone Esc is settled here too, once its wait has passed: whoever only
// polls (a tree walk watching for Esc) must see it as the Esc key.
void terminal_view::poll_keys(key_queue& q) {
    start();
    if (ended_) return;
    read_waiting(q);
    while (decoder_.lone_escape()) {
        auto since = std::chrono::steady_clock::now() - last_input_;
        auto left = decoder_.wait_ms() - std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
        if (left > 0) {
            pollfd fd = {in_fd_, POLLIN, 0};
            int r = ::poll(&fd, 1, static_cast<int>(left));
            if (r < 0 && errno == EINTR) continue;
            if (r > 0) {
                if (!read_input(q)) return;
                continue;
            }
        }
        flush_keys(q);
    }
}

void terminal_view::flush_keys(key_queue& q) {
    std::size_t had = q.size();
    decoder_.flush_pending(q);
    settle_keys(q, had);
}

// A sequence still cut in two when nothing more waits is finished by the
// next wait, with its timeout.
void terminal_view::read_waiting(key_queue& q) {
    for (;;) {
        pollfd fd = {in_fd_, POLLIN, 0};
        if (::poll(&fd, 1, 0) <= 0 || !(fd.revents & POLLIN)) return;
        if (!read_input(q)) return;
    }
}

int terminal_view::raw_input_fd() {
    start();
    return ended_ ? -1 : in_fd_;
}

void terminal_view::child_running(bool running) {
    child_running_ = running;
    if (running) {
        present();  // the tty stays raw: the child's keys pass through the shell
        set_mouse_mode(0);  // the child gets the mouse only if it asks
        if (!ended_) send(child_keys_on);
        return;
    }
    child_modes(true, 0);
    if (started_ && !ended_) {
        send(keys_again);
        full_redraw_ = true;
        ::clearok(curscr, TRUE);
    }
}

// The cursor follows at the next present; the mouse mode at once, so that
// the first click after the child asked is reported.
void terminal_view::child_modes(bool shown, int mouse) {
    cursor_hidden_ = !shown;
    set_mouse_mode(mouse);
}

// One mouse mode at a time, the child's or the shell's; the shell's own
// decoder reads the original report form only while the shell asked.
void terminal_view::set_mouse_mode(int mouse) {
    if (mouse < 0 || mouse > 3) mouse = 0;
    decoder_.mouse_reports(!child_running_ && mouse != 0);
    if (mouse == mouse_mode_) return;
    if (started_ && !ended_) {
        if (mouse_mode_ != 0) send(mouse_off);
        send(mouse_on[mouse]);
    }
    mouse_mode_ = mouse;
}

void terminal_view::send(const char* text) {
    std::size_t n = std::strlen(text);
    write_all(out_fd_, text, n);
    bytes_ += n;
}

}  // namespace bp

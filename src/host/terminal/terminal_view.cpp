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
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "host/terminal/cell_marks.h"
#include "host/dos/cp866_text.h"
#include "host/terminal/last_screen.h"
#include "host/terminal/raw_writer.h"
#include "host/terminal/screen_writer.h"
#include "host/terminal/size_notice.h"
#include "host/terminal/terminal_probe.h"
#include "host/terminal/terminal_keys.h"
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

namespace {

// The keyboard modes the shell asks for, each of which a terminal that does
// not know it ignores. Keypad-transmit (smkx, from the description), so that
// the keys send the strings the description names. Kitty's progressive
// enhancement, level 1 (pushed, and popped again), and xterm's
// modifyOtherKeys, level 1: Ctrl-Enter comes as CSI 13;5u or
// CSI 27;5;13~ instead of a bare CR, while Ctrl-C and the other control
// keys still send their control bytes. Alt as an Esc before the key rather
// than the eighth bit (xterm's metaSendsEscape, saved and restored). And
// bracketed paste, so that a paste is told from typing.
constexpr char kitty_push[] = "\x1b[>1u", kitty_pop[] = "\x1b[<u";
constexpr char other_keys_on[] = "\x1b[>4;1m", other_keys_off[] = "\x1b[>4m";
constexpr char meta_esc_on[] = "\x1b[?1036s\x1b[?1036h", meta_esc_off[] = "\x1b[?1036r";
constexpr char meta_esc_again[] = "\x1b[?1036h";  // the terminal's own setting saved already
constexpr char paste_on[] = "\x1b[?2004h", paste_off[] = "\x1b[?2004l";

// Made once the description is known; kept for the signal handlers.
char keys_on[128];
char keys_off[128];
// A child reads its keys as the emulator encodes them from the plain forms;
// a paste still comes marked, so that the child gets it marked if it asked.
char child_keys_on[128];
// After a child: as at start, but without saving again what is ours.
char keys_again[128];

void join(char* to, std::size_t size, std::initializer_list<const char*> parts) {
    std::string all;
    for (const char* p : parts) all += p;
    std::snprintf(to, size, "%s", all.size() < size ? all.c_str() : "");
}

std::string description_string(const char* cap) {
    char* s = ::tigetstr(cap);
    return s && s != reinterpret_cast<char*>(-1) ? s : "";
}

// The modes above, with the keypad's from the terminal's description.
void make_key_modes() {
    std::string smkx = description_string("smkx"), rmkx = description_string("rmkx");
    join(keys_on, sizeof keys_on, {smkx.c_str(), kitty_push, other_keys_on, meta_esc_on, paste_on});
    join(keys_off, sizeof keys_off, {kitty_pop, other_keys_off, meta_esc_off, paste_off, rmkx.c_str()});
    join(child_keys_on, sizeof child_keys_on, {kitty_pop, other_keys_off, paste_on});
    join(keys_again, sizeof keys_again, {smkx.c_str(), kitty_push, other_keys_on, meta_esc_again, paste_on});
}

// The mouse reports a child asked for (none, clicks, drags, every move),
// in the SGR form, which the decoder reads for any cell. The shell's own
// key waits that take the mouse ask for clicks.
constexpr const char* mouse_on[] = {"", "\x1b[?1000h\x1b[?1006h", "\x1b[?1002h\x1b[?1006h",
                                    "\x1b[?1003h\x1b[?1006h"};
constexpr char mouse_off[] = "\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[?1006l";
constexpr char cursor_hide[] = "\x1b[?25l";

// What curses sends on its way in (the alternate screen) and out (leave it,
// plain attributes, visible cursor), kept for the signal handlers.
char enter_sequence[128];
std::size_t enter_sequence_len = 0;
char exit_sequence[256];
std::size_t exit_sequence_len = 0;

}  // namespace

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
    make_key_modes();
    install_key_strings(terminal_key_strings(have_saved_ ? saved_.c_cc[VERASE] : 0));
    remember_sequence({"smcup"}, enter_sequence, sizeof enter_sequence, enter_sequence_len);
    remember_sequence({"rmcup", "sgr0", "cnorm"}, exit_sequence, sizeof exit_sequence,
                      exit_sequence_len);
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

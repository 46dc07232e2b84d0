#include "host/terminal_view.h"

#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "host/cell_marks.h"
#include "host/changed_runs.h"
#include "host/colours.h"
#include "host/last_screen.h"
#include "host/narrow_glyphs.h"
#include "host/raw_writer.h"
#include "host/screen_writer.h"
#include "pc/console.h"
#include "pc/cp866.h"
#include "pc/format.h"
#include "pc/texts.h"

namespace bp {

namespace {

// Waiting this long after an Esc without more bytes makes it the Esc key:
// short enough not to be felt, long enough for a sequence to arrive whole.
constexpr int esc_wait_ms = 20;

// The one view that owns the terminal, for the signal handlers.
terminal_view* active_view = nullptr;
int winch_pipe[2] = {-1, -1};

// xterm's modifyOtherKeys, level 1: Ctrl-Enter comes as ESC [ 27;5;13 ~
// instead of a bare CR, while Ctrl-C and the other control keys still send
// their control bytes (which a child in its pseudo-terminal needs). And
// bracketed paste, so that a paste is told from typing. Terminals that do
// not know these ignore them.
constexpr char keys_on[] = "\x1b[>4;1m\x1b[?2004h";
constexpr char keys_off[] = "\x1b[>4m\x1b[?2004l";
// A child reads its keys as the emulator encodes them from the plain forms;
// a paste still comes marked, so that the child gets it marked if it asked.
constexpr char child_keys_on[] = "\x1b[>4m\x1b[?2004h";

// The mouse reports a child asked for (none, clicks, drags, every move),
// in the SGR form, which the decoder reads for any cell.
constexpr const char* mouse_on[] = {"", "\x1b[?1000h\x1b[?1006h", "\x1b[?1002h\x1b[?1006h",
                                    "\x1b[?1003h\x1b[?1006h"};
constexpr char mouse_off[] = "\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[?1006l";
constexpr char cursor_hide[] = "\x1b[?25l";
constexpr char cursor_show[] = "\x1b[?25h";

// What curses sends on its way in (the alternate screen) and out (leave it,
// plain attributes, visible cursor), kept for the signal handlers.
char enter_sequence[128];
std::size_t enter_sequence_len = 0;
char exit_sequence[256];
std::size_t exit_sequence_len = 0;

// Every signal whose default action ends the process (SIGKILL cannot be
// caught); the real-time ones are added at run time.
constexpr int fatal_signals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE,    SIGUSR1,
    SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ,   SIGVTALRM,
    SIGPROF, SIGPOLL, SIGPWR,  SIGSYS,
};
struct sigaction old_actions[NSIG];
bool replaced[NSIG];

void on_winch(int) {
    int saved = errno;
    char b = 1;
    if (winch_pipe[1] >= 0) (void)!::write(winch_pipe[1], &b, 1);
    errno = saved;
}

void set_handler(int sig, void (*handler)(int), int also_blocked = 0) {
    struct sigaction sa{};
    sigemptyset(&sa.sa_mask);
    if (also_blocked) sigaddset(&sa.sa_mask, also_blocked);
    sa.sa_handler = handler;
    ::sigaction(sig, &sa, replaced[sig] ? nullptr : &old_actions[sig]);
    replaced[sig] = true;
}

// Takes the signal's default action now, from inside its handler.
void default_action(int sig) {
    struct sigaction dfl{};
    sigemptyset(&dfl.sa_mask);
    dfl.sa_handler = SIG_DFL;
    ::sigaction(sig, &dfl, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    ::raise(sig);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);  // delivered here
}

// The terminal back as it was, then the end the signal means: the waiting
// shell sees 128 + the signal's number.
void on_fatal(int sig) {
    if (active_view) active_view->emergency_restore();
    default_action(sig);
    ::_exit(128 + sig);  // not reached: the default action ends the process
}

void on_cont(int) {
    int saved = errno;
    if (active_view) active_view->retake_terminal();
    on_winch(SIGCONT);  // the main loop redraws the whole screen
    errno = saved;
}

// The kernel throws a stop away when the process group is orphaned: no
// member has its parent in another group of the same session, so no job
// control shell could ever continue it (a pane's command, a program started
// under setsid). Leading its group, the shell is the only member whose
// parent can link it (its children run in sessions of their own), so the
// answer is certain; otherwise the kernel's own verdict is waited for.
bool stop_discarded() {
    if (::getpgrp() != ::getpid()) return false;
    pid_t parent = ::getppid();
    return ::getsid(parent) != ::getsid(0) || ::getpgid(parent) == ::getpgrp();
}

bool continue_pending() {
    sigset_t pending;
    return ::sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) == 1;
}

// Stopped from outside: the terminal goes back to its owner for the time
// being, and is taken again when the process goes on (on_cont). A stop the
// kernel discards keeps the terminal as it is.
void on_stop(int) {
    int saved = errno;
    if (stop_discarded()) {
        errno = saved;
        return;
    }
    if (active_view) active_view->lend_terminal();
    default_action(SIGTSTP);  // stops here, unless the kernel discards it
    set_handler(SIGTSTP, on_stop, SIGCONT);
    // SIGCONT is blocked in here: after a real stop it waits for on_cont.
    // Without it the stop was discarded, and the terminal is taken back now.
    if (!continue_pending()) on_cont(SIGTSTP);
    errno = saved;
}

void install_handlers() {
    set_handler(SIGWINCH, on_winch);
    for (int sig : fatal_signals) set_handler(sig, on_fatal);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) set_handler(sig, on_fatal);
    set_handler(SIGTSTP, on_stop, SIGCONT);
    set_handler(SIGCONT, on_cont, SIGTSTP);
}

void restore_handlers() {
    for (int sig = 1; sig < NSIG; ++sig)
        if (replaced[sig]) {
            ::sigaction(sig, &old_actions[sig], nullptr);
            replaced[sig] = false;
        }
}

void remember_sequence(std::initializer_list<const char*> caps, char* to, std::size_t size,
                       std::size_t& len) {
    len = 0;
    for (const char* cap : caps) {
        char* s = ::tigetstr(cap);
        if (!s || s == reinterpret_cast<char*>(-1)) continue;
        std::size_t n = std::strlen(s);
        if (len + n > size) break;
        std::memcpy(to + len, s, n);
        len += n;
    }
}

void write_all(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

// Raw input: every key byte reaches the shell, none is taken by the line
// discipline (Ctrl-C, Ctrl-Z, Ctrl-O, Ctrl-S/Q, Ctrl-V). Output keeps its
// processing but without turning LF into CR LF, which curses relies on.
termios raw_modes(termios t) {
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
    t.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    t.c_cflag |= CS8;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
#ifdef VDISCARD
    t.c_cc[VDISCARD] = _POSIX_VDISABLE;
#endif
    return t;
}

bool query_size(int fd, int& rows, int& cols) {
    winsize ws{};
    if (::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
    rows = ws.ws_row;
    cols = ws.ws_col;
    return true;
}

// Curses writes into a pipe and cannot ask it for the terminal's size; it
// takes LINES and COLUMNS instead, so those say the truth while it starts
// (and go back to what they were, as children inherit them).
::screen* start_curses(int tty, FILE* out, FILE* in) {
    int rows, cols;
    if (!query_size(tty, rows, cols)) return ::newterm(nullptr, out, in);
    std::string old_lines, old_cols;
    const char* l = std::getenv("LINES");
    const char* c = std::getenv("COLUMNS");
    if (l) old_lines = l;
    if (c) old_cols = c;
    ::setenv("LINES", std::to_string(rows).c_str(), 1);
    ::setenv("COLUMNS", std::to_string(cols).c_str(), 1);
    ::screen* s = ::newterm(nullptr, out, in);
    if (l) ::setenv("LINES", old_lines.c_str(), 1);
    else ::unsetenv("LINES");
    if (c) ::setenv("COLUMNS", old_cols.c_str(), 1);
    else ::unsetenv("COLUMNS");
    return s;
}

std::string cap_with(const char* name, int a, int b = -1) {
    char* c = ::tigetstr(name);
    if (!c || c == reinterpret_cast<char*>(-1)) return {};
    const char* s = b < 0 ? ::tiparm(c, a) : ::tiparm(c, a, b);
    return s ? s : "";
}

// Whether the terminal's description says it moves the cursor and sets
// colours with the ANSI sequences the view's writer sends.
bool speaks_ansi(int colours) {
    if (cap_with("cup", 4, 9) != "\x1b[5;10H") return false;
    if (colours < 8) return true;
    return cap_with("setaf", 1) == "\x1b[31m" && cap_with("setab", 4) == "\x1b[44m" &&
           (colours < 16 || cap_with("setaf", 9) == "\x1b[91m");
}

}  // namespace

terminal_view::~terminal_view() { shutdown(); }

bool terminal_view::usable_terminal(std::string& why) {
    int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    bool own = fd >= 0;
    if (!own && ::isatty(0) && ::isatty(1)) fd = 1;
    if (fd < 0) {
        why = "no terminal to run in";
        return false;
    }
    const char* term = std::getenv("TERM");
    int err = 0;
    bool known = term && *term && ::setupterm(nullptr, fd, &err) == OK;
    if (own) ::close(fd);
    if (!known) {
        why = term && *term ? std::string("the terminal type \"") + term + "\" is unknown (TERM)"
                            : std::string("TERM is not set: the terminal type is unknown");
        return false;
    }
    char* cup = ::tigetstr("cup");
    bool addressing = cup && cup != reinterpret_cast<char*>(-1);
    ::del_curterm(cur_term);
    if (!addressing) {
        why = std::string("the terminal \"") + term +
              "\" cannot move its cursor, and the screen needs that (TERM)";
        return false;
    }
    return true;
}

void terminal_view::start() {
    if (started_ || ended_) return;
    started_ = true;
    std::setlocale(LC_CTYPE, "");
    utf8_ = std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;

    int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty >= 0) {
        own_tty_ = true;
        in_fd_ = out_fd_ = tty;
    } else if (::isatty(0) && ::isatty(1)) {
        in_fd_ = 0;
        out_fd_ = 1;
    } else {
        ended_ = true;
        throw std::runtime_error("no terminal to run in");
    }

    if (::tcgetattr(in_fd_, &saved_) == 0) {
        have_saved_ = true;
        raw_ = raw_modes(saved_);
        ::tcsetattr(in_fd_, TCSADRAIN, &raw_);
    }

    int p[2];
    if (::pipe2(p, O_CLOEXEC) != 0 || ::pipe2(winch_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        shutdown();
        throw std::runtime_error("no pipe for the terminal");
    }
    pipe_r_ = p[0];
    pipe_w_ = p[1];
    ::fcntl(pipe_r_, F_SETFL, O_NONBLOCK);
#ifdef F_SETPIPE_SZ
    ::fcntl(pipe_w_, F_SETPIPE_SZ, 1 << 20);  // a whole redraw never blocks curses
#endif

    // Installed before curses starts, so that it keeps out of these signals
    // (its own handlers would end the process with status 1, and write to
    // the pipe instead of the terminal).
    install_handlers();
    active_view = this;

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

int terminal_view::pair_for(int fg, int bg) {
    short& p = pairs_[(fg & 15) * 16 + (bg & 15)];
    if (p == 0 && next_pair_ < COLOR_PAIRS) {
        ::init_pair(static_cast<short>(next_pair_), static_cast<short>(fg), static_cast<short>(bg));
        p = static_cast<short>(next_pair_++);
    }
    return p;
}

void terminal_view::draw_cell(int row, int col, const texel_struct& t) {
    cell_style s = style_for(t.attr, colours_);
    attr_t a = A_NORMAL;
    if (s.bold) a |= A_BOLD;
    if (s.reverse) a |= A_REVERSE;
    int pair = colours_ >= 8 ? pair_for(s.fg, s.bg) : 0;
    if (utf8_) {
        wchar_t text[2] = {static_cast<wchar_t>(cp866_glyph[t.ch]), 0};
        cchar_t cc;
        ::setcchar(&cc, text, a, static_cast<short>(pair), nullptr);
        ::mvwadd_wch(stdscr, row, col, &cc);
    } else {
        narrow_glyph g = narrow_glyph_for(t.ch);
        chtype c = g.acs ? NCURSES_ACS(g.ch) : static_cast<unsigned char>(g.ch);
        ::mvwaddch(stdscr, row, col, c | a | COLOR_PAIR(pair));
    }
}

void terminal_view::show_notice() {
    if (notice_shown_) return;
    notice_shown_ = true;
    std::string text = cp866_to_utf8(format_text(tx(text::terminal_too_small), {term_cols_, term_rows_}));
    ::werase(stdscr);
    ::mvwaddnstr(stdscr, 0, 0, text.c_str(), term_cols_);
    ::wrefresh(stdscr);
    pump();
}

void terminal_view::present() {
    start();
    if (ended_) return;
    char drain[64];
    bool resized = false;
    while (::read(winch_pipe[0], drain, sizeof drain) > 0) resized = true;
    if (resized) take_size();
    if (too_small()) {
        show_notice();
        return;
    }
    if (writer_) {
        present_own();
        return;
    }
    const screen_array& now = *screen_ptr;
    if (full_redraw_) {
        for (int r = 0; r < screen_rows; ++r)
            for (int c = 0; c < screen_cols; ++c) draw_cell(r, c, now[r][c]);
        full_redraw_ = false;
    } else {
        for (const cell_run& run : changed_runs(shown_, now))
            for (int c = run.from; c < run.to; ++c) draw_cell(run.row, c, now[run.row][c]);
    }
    std::memcpy(&shown_, &now, sizeof shown_);
    unsigned beeps = console_beeps();
    if (beeps != beeps_seen_) {
        beeps_seen_ = beeps;
        ::beep();
    }
    int col, row;
    console_cursor(col, row);
    ::wmove(stdscr, row, col);
    ::curs_set(cursor_hidden_ ? 0 : 1);
    ::wrefresh(stdscr);
    pump();
}

// The update as bytes of its own writer: curses always ends an update with
// an attribute reset and sends foreground and background apart, which more
// than doubles the bytes of a small change.
void terminal_view::present_own() {
    if (full_redraw_) {
        writer_->forget();
        full_redraw_ = false;
    }
    int col, row;
    console_cursor(col, row);
    std::string out;
    if (cursor_hidden_ && !cursor_hidden_sent_) out += cursor_hide;
    writer_->update(*screen_ptr, row, col, out, &cell_marks);
    if (!cursor_hidden_ && cursor_hidden_sent_) out += cursor_show;
    cursor_hidden_sent_ = cursor_hidden_;
    unsigned beeps = console_beeps();
    if (beeps != beeps_seen_) {
        beeps_seen_ = beeps;
        out += '\a';
    }
    write_all(out_fd_, out.data(), out.size());
    bytes_ += out.size();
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

bool terminal_view::too_small() const {
    return term_rows_ < screen_rows || term_cols_ < screen_cols;
}

void terminal_view::take_keys(const char* bytes, std::size_t n, key_queue& q) {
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
    // Keys pressed while the notice hides the screen would act on a
    // screen the user cannot see.
    if (too_small()) q.resize(had);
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
        pollfd fds[2] = {{in_fd_, POLLIN, 0}, {winch_pipe[0], POLLIN, 0}};
        int r = ::poll(fds, 2, decoder_.pending() ? esc_wait_ms : -1);
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (r == 0) {  // quiet after an Esc or a broken-off sequence
            std::size_t had = q.size();
            decoder_.flush_pending(q);
            settle_keys(q, had);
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

void terminal_view::poll_keys(key_queue& q) {
    start();
    if (!ended_) read_waiting(q);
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
        if (!ended_) send(child_keys_on);
        return;
    }
    child_modes(true, 0);
    if (started_ && !ended_) {
        send(keys_on);
        full_redraw_ = true;
        ::clearok(curscr, TRUE);
    }
}

// The cursor follows at the next present; the mouse mode at once, so that
// the first click after the child asked is reported.
void terminal_view::child_modes(bool shown, int mouse) {
    cursor_hidden_ = !shown;
    if (mouse < 0 || mouse > 3) mouse = 0;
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
    int rows = 25, cols = 80;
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
    write_all(out_fd_, keys_off, sizeof keys_off - 1);
    if (mouse_mode_ != 0) write_all(out_fd_, mouse_off, sizeof mouse_off - 1);
    write_all(out_fd_, exit_sequence, exit_sequence_len);
    cursor_hidden_sent_ = false;  // the exit sequence shows it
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
    if (!child_running_) {
        write_all(out_fd_, keys_on, sizeof keys_on - 1);
        return;
    }
    write_all(out_fd_, child_keys_on, sizeof child_keys_on - 1);
    const char* mouse = mouse_on[mouse_mode_];
    write_all(out_fd_, mouse, std::strlen(mouse));
    if (cursor_hidden_) write_all(out_fd_, cursor_hide, sizeof cursor_hide - 1);
    cursor_hidden_sent_ = cursor_hidden_;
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
    if (active_view == this) {
        restore_handlers();
        active_view = nullptr;
    }
    if (screen_) {
        ::delscreen(screen_);
        screen_ = nullptr;
    }
    if (curses_out_) std::fclose(curses_out_);
    if (curses_in_) std::fclose(curses_in_);
    curses_out_ = curses_in_ = nullptr;
    for (int* fd : {&pipe_r_, &pipe_w_, &winch_pipe[0], &winch_pipe[1]}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    if (own_tty_) ::close(in_fd_);
    own_tty_ = false;
    in_fd_ = out_fd_ = -1;
    started_ = false;
}

}  // namespace bp

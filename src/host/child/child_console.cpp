#include "host/child/child_console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>
#include <vector>

#include "host/programs/fork_exec.h"
#include "host/child/child_screen.h"
#include "host/text/cp866_text.h"
#include "host/pc/front_end.h"
#include "host/terminal/key_decoder.h"
#include "pc/console.h"
#include "pc/texts.h"
#include "pc/video.h"
#include "host/text/host_texts.h"

namespace bp {

namespace {

using clock_type = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A child writing a steady stream is drawn at most this often; output that
// pauses this long is drawn at once, so that the end of a burst (a screen
// update written in several pieces) is never held back by the limit.
constexpr milliseconds batch_period{16};
constexpr std::chrono::microseconds burst_end{500};
// How often a quiet child is asked whether it has ended.
constexpr milliseconds exit_poll_period{50};
// After the child has ended, output that keeps coming (a daemon it left on
// the terminal) is not waited for beyond this silence.
constexpr milliseconds drain_silence{50};
// ... and not beyond this at all, however chatty it is.
constexpr milliseconds drain_limit{1000};

// The child's words when it cannot start, in the user's language: made
// before the fork, since the forked child must not allocate.
std::string says_bad_directory, says_bad_command;

void child_says(child_failure what, const char*, int) {
    const std::string& text = what == child_failure::directory ? says_bad_directory : says_bad_command;
    ssize_t ignored = ::write(STDOUT_FILENO, text.data(), text.size());
    (void)ignored;
}

// Waits for the child (blocking or not) and tells whether it has ended, or
// is not ours to wait for any more.
bool child_ended(pid_t pid, int& wait_status, bool block) { return wait_child(pid, wait_status, block) != 0; }

class fd_closer {
public:
    explicit fd_closer(int fd) : fd_(fd) {}
    ~fd_closer() {
        if (fd_ >= 0) ::close(fd_);
    }
    fd_closer(const fd_closer&) = delete;
    fd_closer& operator=(const fd_closer&) = delete;

private:
    int fd_;
};

// Tells the front end that the terminal is the child's, and gives it back
// however the run ends.
class terminal_lent {
public:
    explicit terminal_lent(front_end* f) : front_(f) {
        if (front_) front_->child_running(true);
    }
    ~terminal_lent() {
        if (front_) front_->child_running(false);
    }
    terminal_lent(const terminal_lent&) = delete;
    terminal_lent& operator=(const terminal_lent&) = delete;

private:
    front_end* front_;
};

timespec poll_timeout(clock_type::time_point deadline, clock_type::time_point now) {
    auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now).count();
    if (left < 0) left = 0;
    return {static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
}

// One running child: its output drawn into the video buffer, the keys
// typed meanwhile sent to it, until it has ended and its output is drained.
class child_session {
public:
    child_session(child_screen& term, pid_t pid, int master, front_end* front)
        : term_(term), to_child_(term.replies()), keys_(term.keys()), pid_(pid), master_(master),
          front_(front), input_fd_(front ? front->raw_input_fd() : -1) {}

    // Returns the child's wait status.
    int run() {
        while (step()) {
        }
        if (!exited_) child_ended(pid_, wait_status_, true);
        return wait_status_;
    }

private:
    bool step();  // false once the run is over
    void check_exit(clock_type::time_point now);
    void follow_size();
    bool drained(clock_type::time_point now) const;
    timespec timeout(clock_type::time_point now) const;
    void when_quiet();
    void read_output();
    void read_keys(short revents);
    void write_to_child();
    void show();

    child_screen& term_;
    std::string& to_child_;  // keys join the terminal's replies
    key_sink& keys_;
    pid_t pid_;
    int master_;
    front_end* front_;
    int input_fd_;
    bool exited_ = false, master_open_ = true;
    int wait_status_ = 0;
    key_decoder decoder_;
    clock_type::time_point last_flush_ = clock_type::now(), last_output_ = last_flush_,
                           last_exit_check_ = last_flush_, exit_time_ = last_flush_,
                           last_key_ = last_flush_;
    char buf_[16384];
};

bool child_session::step() {
    auto now = clock_type::now();
    check_exit(now);
    if (drained(now)) return false;
    if (!master_open_) return true;

    pollfd fds[2] = {{master_, static_cast<short>(POLLIN | (to_child_.empty() ? 0 : POLLOUT)), 0},
                     {input_fd_, POLLIN, 0}};
    timespec wait = timeout(now);
    int n = ::ppoll(fds, input_fd_ >= 0 ? 2 : 1, &wait, nullptr);
    if (n < 0 && errno != EINTR) return false;
    if (n <= 0) when_quiet();
    if (n <= 0 && to_child_.empty()) return true;

    if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) read_output();
    if (n > 0 && input_fd_ >= 0 && fds[1].revents) read_keys(fds[1].revents);
    write_to_child();
    if (term_.dirty() && clock_type::now() - last_flush_ >= batch_period) show();
    return true;
}

void child_session::check_exit(clock_type::time_point now) {
    if (exited_ || (master_open_ && now - last_exit_check_ < exit_poll_period)) return;
    last_exit_check_ = now;
    follow_size();
    // With the terminal closed there is nothing left to read: just wait.
    exited_ = child_ended(pid_, wait_status_, !master_open_);
    if (exited_) {
        exit_time_ = now;
        last_output_ = std::max(last_output_, now - drain_silence / 2);
    }
}

// The terminal in front gained or lost its 25th row: the child's terminal
// follows, and the child is told (the kernel signals its foreground group).
void child_session::follow_size() {
    if (!front_) return;
    int rows = front_->child_rows();
    if (rows == term_.rows()) return;
    term_.set_rows(rows);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(term_.rows());
    size.ws_col = screen_cols;
    ::ioctl(master_, TIOCSWINSZ, &size);
    show();
}

bool child_session::drained(clock_type::time_point now) const {
    return exited_ && (!master_open_ || now - last_output_ >= drain_silence || now - exit_time_ >= drain_limit);
}

timespec child_session::timeout(clock_type::time_point now) const {
    auto deadline = now + exit_poll_period;
    if (term_.dirty()) deadline = std::min({deadline, last_flush_ + batch_period, last_output_ + burst_end});
    if (exited_) deadline = std::min(deadline, last_output_ + drain_silence);
    if (decoder_.wait_ms() >= 0) deadline = std::min(deadline, last_key_ + milliseconds(decoder_.wait_ms()));
    return poll_timeout(deadline, now);
}

void child_session::when_quiet() {
    // A lone Esc is the Esc key once the terminal has been quiet (the wait
    // is the decoder's: longer inside a split sequence or an open paste).
    if (decoder_.wait_ms() >= 0 && clock_type::now() - last_key_ >= milliseconds(decoder_.wait_ms()))
        decoder_.flush_pending(keys_);
    // Output has paused: show what there is.
    if (term_.dirty()) show();
}

// A bounded helping per round, so that keys and drawing keep their turn.
void child_session::read_output() {
    for (int round = 0; round < 16; ++round) {
        ssize_t got = ::read(master_, buf_, sizeof buf_);
        if (got > 0) {
            term_.write(std::string_view(buf_, static_cast<std::size_t>(got)));
            last_output_ = clock_type::now();
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got == 0 || (got < 0 && errno != EAGAIN)) master_open_ = false;  // EIO: slave closed
        return;
    }
}

void child_session::read_keys(short revents) {
    ssize_t got = (revents & POLLIN) ? ::read(input_fd_, buf_, sizeof buf_) : 0;
    if (got > 0) {
        // Decoded once, and encoded again in the modes the child set.
        if (to_child_.size() + static_cast<std::size_t>(got) <= max_pending_input)
            decoder_.feed(buf_, static_cast<std::size_t>(got), keys_);
        last_key_ = clock_type::now();
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        input_fd_ = -1;  // the terminal went away; the child runs on without keys
    }
}

void child_session::write_to_child() {
    if (!master_open_ || to_child_.empty()) return;
    ssize_t put = ::write(master_, to_child_.data(), to_child_.size());
    if (put > 0) to_child_.erase(0, static_cast<std::size_t>(put));
    else if (put < 0 && errno != EAGAIN && errno != EINTR) to_child_.clear();
}

void child_session::show() {
    term_.copy_to_video_buffer(false, front_);
    present();
    last_flush_ = clock_type::now();
}

}  // namespace

int run_child(const std::vector<std::string>& argv, const std::string& cwd,
              const std::vector<std::string>& extra_env, const child_fds& fds) {
    if (argv.empty()) return -1;
    // The environment: ours, with the terminal's name and size made to fit
    // the pseudo-terminal, and the caller's additions on top.
    std::vector<std::string> extra = {std::string("TERM=") + child_term_name};
    extra.insert(extra.end(), extra_env.begin(), extra_env.end());
    child_start c{argv, cwd, environment_with(extra, {"COLUMNS", "LINES"}), fds.program, fds.inherited};
    c.alone = true;
    c.failed = child_says;
    says_bad_directory = cp866_to_utf8(tx(host_text::child_bad_directory)) + "\n";
    says_bad_command = cp866_to_utf8(tx(host_text::child_bad_command)) + "\n";

    // As many rows as the terminal in front shows of the PC's screen.
    front_end* front = current_front_end();
    child_screen term(front ? front->child_rows() : screen_rows);
    term.load_video_buffer();

    winsize size{};
    size.ws_row = static_cast<unsigned short>(term.rows());
    size.ws_col = screen_cols;
    int master = -1;
    pid_t pid = start_child(c, &master, &size);
    if (pid < 0) {
        cputs(tx(host_text::child_not_started));
        cputs("\r\n");
        return -1;
    }

    fd_closer master_closer(master);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

    terminal_lent lent(front);
    int wait_status = child_session(term, pid, master, front).run();

    term.leave_alternate_screen();
    term.copy_to_video_buffer(true, nullptr);  // the front end takes its own modes back
    term.wrap_pending_cursor();
    return exit_status(wait_status);
}

}  // namespace bp

#include "host/child_console.h"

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

#include "host/child_process.h"
#include "host/child_screen.h"
#include "host/key_decoder.h"
#include "pc/console.h"
#include "pc/cp866.h"
#include "pc/keyboard.h"
#include "pc/texts.h"
#include "pc/video.h"

namespace bp {

namespace {

using clock_type = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A busy child is drawn at most this often; a pause in its output draws at once.
constexpr milliseconds batch_period{16};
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

int poll_timeout(clock_type::time_point deadline, clock_type::time_point now) {
    if (deadline <= now) return 0;
    return static_cast<int>(std::chrono::ceil<milliseconds>(deadline - now).count());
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
    says_bad_directory = cp866_to_utf8(tx(text::child_bad_directory)) + "\n";
    says_bad_command = cp866_to_utf8(tx(text::child_bad_command)) + "\n";

    child_screen term;
    term.load_video_buffer();

    winsize size{};
    size.ws_row = screen_rows;
    size.ws_col = screen_cols;
    int master = -1;
    pid_t pid = start_child(c, &master, &size);
    if (pid < 0) {
        cputs(tx(text::child_not_started));
        cputs("\r\n");
        return -1;
    }

    fd_closer master_closer(master);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

    front_end* front = current_front_end();
    terminal_lent lent(front);
    int input_fd = front ? front->raw_input_fd() : -1;

    bool exited = false, master_open = true;
    int wait_status = 0;
    std::string& to_child = term.replies();  // keys join the terminal's replies
    key_decoder decoder;
    key_sink& keys = term.keys();
    auto last_flush = clock_type::now(), last_output = last_flush, last_exit_check = last_flush;
    auto exit_time = last_flush, last_key = last_flush;
    char buf[16384];
    auto show = [&] {
        term.copy_to_video_buffer(false, front);
        present();
        last_flush = clock_type::now();
    };

    for (;;) {
        auto now = clock_type::now();
        if (!exited && (!master_open || now - last_exit_check >= exit_poll_period)) {
            last_exit_check = now;
            // With the terminal closed there is nothing left to read: just wait.
            exited = child_ended(pid, wait_status, !master_open);
            if (exited) {
                exit_time = now;
                last_output = std::max(last_output, now - drain_silence / 2);
            }
        }
        if (exited && (!master_open || now - last_output >= drain_silence || now - exit_time >= drain_limit))
            break;
        if (!master_open) continue;

        auto deadline = now + exit_poll_period;
        if (term.dirty()) deadline = std::min(deadline, last_flush + batch_period);
        if (exited) deadline = std::min(deadline, last_output + drain_silence);
        if (decoder.pending()) deadline = std::min(deadline, last_key + milliseconds(lone_esc_wait_ms));

        pollfd fds[2] = {{master, static_cast<short>(POLLIN | (to_child.empty() ? 0 : POLLOUT)), 0},
                         {input_fd, POLLIN, 0}};
        int n = ::poll(fds, input_fd >= 0 ? 2 : 1, poll_timeout(deadline, now));
        if (n < 0 && errno != EINTR) break;
        if (n <= 0) {
            // A lone Esc is the Esc key once the terminal has been quiet.
            if (decoder.pending() && clock_type::now() - last_key >= milliseconds(lone_esc_wait_ms))
                decoder.flush_pending(keys);
            // Output has paused: show what there is.
            if (term.dirty()) show();
        }
        if (n <= 0 && to_child.empty()) continue;

        if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            // A bounded helping per round, so that keys and drawing keep their turn.
            for (int round = 0; round < 16; ++round) {
                ssize_t got = ::read(master, buf, sizeof buf);
                if (got > 0) {
                    term.write(std::string_view(buf, static_cast<std::size_t>(got)));
                    last_output = clock_type::now();
                    continue;
                }
                if (got < 0 && errno == EINTR) continue;
                if (got == 0 || (got < 0 && errno != EAGAIN)) master_open = false;  // EIO: slave closed
                break;
            }
        }
        if (n > 0 && input_fd >= 0 && fds[1].revents) {
            ssize_t got = (fds[1].revents & POLLIN) ? ::read(input_fd, buf, sizeof buf) : 0;
            if (got > 0) {
                // Decoded once, and encoded again in the modes the child set.
                if (to_child.size() + static_cast<std::size_t>(got) <= max_pending_input)
                    decoder.feed(buf, static_cast<std::size_t>(got), keys);
                last_key = clock_type::now();
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                input_fd = -1;  // the terminal went away; the child runs on without keys
            }
        }
        if (master_open && !to_child.empty()) {
            ssize_t put = ::write(master, to_child.data(), to_child.size());
            if (put > 0) to_child.erase(0, static_cast<std::size_t>(put));
            else if (put < 0 && errno != EAGAIN && errno != EINTR) to_child.clear();
        }
        if (term.dirty() && clock_type::now() - last_flush >= batch_period) show();
    }

    if (!exited) child_ended(pid, wait_status, true);
    term.leave_alternate_screen();
    term.copy_to_video_buffer(true, nullptr);  // the front end takes its own modes back
    term.wrap_pending_cursor();
    return exit_status(wait_status);
}

}  // namespace bp

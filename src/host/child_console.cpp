#include "host/child_console.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "host/child_keys.h"
#include "host/colours.h"
#include "host/column_mode.h"
#include "host/key_decoder.h"
#include "host/run_program.h"
#include "pc/console.h"
#include "pc/cp866.h"
#include "pc/keyboard.h"
#include "pc/video.h"

extern char** environ;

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
// Keys and terminal replies waiting for a child that does not read them.
constexpr std::size_t max_pending_input = 64 * 1024;

struct rgb_value {
    int r, g, b;
};
constexpr rgb_value pc_palette[16] = {
    {0, 0, 0},      {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},    {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
    {85, 85, 85},   {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},  {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
};

int nearest_pc_colour(int r, int g, int b) {
    int best = 0;
    long best_d = -1;
    for (int i = 0; i < 16; ++i) {
        long dr = r - pc_palette[i].r, dg = g - pc_palette[i].g, db = b - pc_palette[i].b;
        long d = dr * dr + dg * dg + db * db;
        if (best_d < 0 || d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return best;
}

int pc_colour(const VTermState* state, VTermColor c, int default_colour) {
    if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return default_colour;
    if (VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx < 16)
        return terminal_colour(c.indexed.idx & 15);  // the swap is its own inverse
    vterm_state_convert_color_to_rgb(state, &c);
    return nearest_pc_colour(c.rgb.red, c.rgb.green, c.rgb.blue);
}

// The adapter's pictures of the control range, looked up in reverse.
const std::unordered_map<char32_t, unsigned char>& low_glyph_bytes() {
    static const auto table = [] {
        std::unordered_map<char32_t, unsigned char> t;
        for (int b = 1; b < 32; ++b) t[cp866_glyph[b]] = static_cast<unsigned char>(b);
        t[cp866_glyph[127]] = 127;
        return t;
    }();
    return table;
}

unsigned char cell_byte(std::uint32_t c) {
    if (c >= 0x20 && c < 0x7F) return static_cast<unsigned char>(c);  // the bulk of any output
    if (c == 0) return ' ';
    int b = cp866_from_unicode(c);
    if (b >= 0x20) return static_cast<unsigned char>(b);
    auto it = low_glyph_bytes().find(c);
    return it == low_glyph_bytes().end() ? '?' : it->second;
}

std::string cursor_to(int col, int row) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

struct vterm_free_deleter {
    void operator()(VTerm* vt) const { vterm_free(vt); }
};

// The child's terminal: the emulator's state drawing into cells kept as the
// video buffer keeps them, and what of them has changed since they were last
// put into the video buffer. The rows are reached through pointers, so that
// scrolling a region the width of the screen (every line feed at the bottom)
// turns the pointers round and clears one row instead of moving the cells.
class child_screen {
public:
    child_screen() : vt_(vterm_new(screen_rows, screen_cols)) {
        vterm_set_utf8(vt_.get(), 1);
        state_ = vterm_obtain_state(vt_.get());
        static const VTermStateCallbacks callbacks = {
            &child_screen::on_putglyph, &child_screen::on_movecursor, &child_screen::on_scrollrect,
            &child_screen::on_moverect, &child_screen::on_erase,      &child_screen::on_initpen,
            &child_screen::on_setpenattr, &child_screen::on_settermprop, &child_screen::on_bell,
            nullptr,                     nullptr,
        };
        for (int b = 0; b < 2; ++b)
            for (int row = 0; row < screen_rows; ++row) {
                rows_[b][row] = cells_[b][row];
                std::fill(cells_[b][row], cells_[b][row] + screen_cols, texel_struct{' ', 0x07});
            }
        vterm_state_set_callbacks(state_, &callbacks, this);
        vterm_state_set_bold_highbright(state_, 0);
        vterm_state_reset(state_, 1);
        vterm_output_set_callback(vt_.get(), &child_screen::on_output, this);
    }

    // The child starts on the screen as it is, with the cursor where the
    // console left it, so that its output continues there and scrolls it.
    void load_video_buffer() {
        for (int row = 0; row < screen_rows; ++row)
            std::memcpy(rows_[0][row], (*screen_ptr)[row], sizeof(screen_row));
        int col, row;
        console_cursor(col, row);
        write(cursor_to(col, row));
        // The load itself changed nothing on the screen, and the modes are
        // the front end's own until the child sets some.
        dirty_from_ = screen_rows;
        dirty_to_ = -1;
        cursor_moved_ = modes_changed_ = false;
    }

    void write(std::string_view bytes) {
        for (;;) {
            std::size_t n = columns_.next_switch(bytes);
            if (n == std::string_view::npos) break;
            feed(bytes.substr(0, n));
            feed(column_switch_effect);
            bytes.remove_prefix(n);
        }
        feed(bytes);
    }

    // Cells changed, the cursor moved or the modes the front end follows
    // changed: each is drawn.
    bool dirty() const { return dirty_from_ <= dirty_to_ || cursor_moved_ || modes_changed_; }

    // Where the keys typed meanwhile go, to be encoded for the child.
    key_sink& keys() { return keys_; }
    bool cursor_visible() const { return cursor_visible_; }
    int mouse_mode() const { return mouse_mode_; }

    // Puts the changed rows into the video buffer and the cursor on the
    // console, and tells the front end the child's cursor and mouse modes.
    void copy_to_video_buffer(bool all_rows, front_end* front) {
        if (front && modes_changed_) front->child_modes(cursor_visible_, mouse_mode_);
        modes_changed_ = false;
        int from = all_rows ? 0 : dirty_from_, to = all_rows ? screen_rows - 1 : dirty_to_;
        for (int row = from; row <= to; ++row)
            std::memcpy((*screen_ptr)[row], rows_[shown_][row], sizeof(screen_row));
        dirty_from_ = screen_rows;
        dirty_to_ = -1;
        cursor_moved_ = false;
        console_set_cursor(std::min(cursor_.col, screen_cols - 1), std::min(cursor_.row, screen_rows - 1));
    }

    // A child that ends on its alternate screen leaves the user the normal
    // one, as the terminal would once the program is gone.
    void leave_alternate_screen() {
        if (shown_ == 1) write("\x1b[?1049l");
    }

    // A child whose output ended in the last column has the terminal's
    // cursor waiting there to wrap; on the PC it has already gone to the
    // next line, scrolling at the bottom. One more glyph shows which it is;
    // the emulator's cells are not looked at again afterwards.
    void wrap_pending_cursor() {
        VTermPos before = cursor_;
        if (before.col != screen_cols - 1) return;
        write("X");
        if (cursor_.col != 1) return;
        if (before.row == screen_rows - 1) {
            for (int row = 0; row + 1 < screen_rows; ++row)
                for (int col = 0; col < screen_cols; ++col) (*screen_ptr)[row][col] = (*screen_ptr)[row + 1][col];
            for (int col = 0; col < screen_cols; ++col) (*screen_ptr)[screen_rows - 1][col] = {' ', 0x07};
            console_set_cursor(0, screen_rows - 1);
        } else {
            console_set_cursor(0, before.row + 1);
        }
    }

    std::string& replies() { return replies_; }

private:
    using screen_row = texel_struct[screen_cols];

    static child_screen& self(void* user) { return *static_cast<child_screen*>(user); }

    void feed(std::string_view bytes) { vterm_input_write(vt_.get(), bytes.data(), bytes.size()); }

    texel_struct* row(int r) { return rows_[shown_][r]; }

    void touch(int from, int to_excl) {
        dirty_from_ = std::min(dirty_from_, from);
        dirty_to_ = std::max(dirty_to_, to_excl - 1);
    }

    void clear(VTermRect rect) {
        rect.end_row = std::min(rect.end_row, screen_rows);
        rect.end_col = std::min(rect.end_col, screen_cols);
        for (int r = rect.start_row; r < rect.end_row; ++r)
            std::fill(row(r) + rect.start_col, row(r) + rect.end_col, texel_struct{' ', pen_attr_});
        touch(rect.start_row, rect.end_row);
    }

    void update_pen_attr() {
        int fg = pc_colour(state_, pen_fg_, 0x7), bg = pc_colour(state_, pen_bg_, 0x0);
        if (pen_bold_) fg |= 8;
        if (pen_reverse_) std::swap(fg, bg);
        pen_attr_ = static_cast<unsigned char>(bg << 4 | fg);
    }

    static int on_putglyph(VTermGlyphInfo* info, VTermPos pos, void* user) {
        auto& s = self(user);
        if (pos.row < 0 || pos.row >= screen_rows || pos.col < 0 || pos.col >= screen_cols) return 0;
        texel_struct* r = s.row(pos.row);
        r[pos.col] = {cell_byte(info->chars[0]), s.pen_attr_};
        // The right half of a wide character is a blank of the same colours.
        for (int col = pos.col + 1; col < pos.col + info->width && col < screen_cols; ++col)
            r[col] = {' ', s.pen_attr_};
        s.touch(pos.row, pos.row + 1);
        return 1;
    }
    static int on_movecursor(VTermPos pos, VTermPos, int, void* user) {
        auto& s = self(user);
        if (pos.row != s.cursor_.row || pos.col != s.cursor_.col) s.cursor_moved_ = true;
        s.cursor_ = pos;
        return 1;
    }
    // Regions the width of the screen are turned round by their row
    // pointers; the emulator moves and erases narrower ones itself.
    static int on_scrollrect(VTermRect rect, int downward, int rightward, void* user) {
        auto& s = self(user);
        int height = rect.end_row - rect.start_row;
        if (rightward != 0 || rect.start_col != 0 || rect.end_col != screen_cols || height <= 0) return 0;
        texel_struct** rows = s.rows_[s.shown_];
        if (downward >= height || -downward >= height) {
            s.clear(rect);
            return 1;
        }
        if (downward > 0) {
            std::rotate(rows + rect.start_row, rows + rect.start_row + downward, rows + rect.end_row);
            s.clear({rect.end_row - downward, rect.end_row, 0, screen_cols});
        } else if (downward < 0) {
            std::rotate(rows + rect.start_row, rows + rect.end_row + downward, rows + rect.end_row);
            s.clear({rect.start_row, rect.start_row - downward, 0, screen_cols});
        }
        s.touch(rect.start_row, rect.end_row);
        return 1;
    }
    static int on_moverect(VTermRect dest, VTermRect src, void* user) {
        auto& s = self(user);
        int width = (src.end_col - src.start_col) * static_cast<int>(sizeof(texel_struct));
        // Rows are taken in the order that does not overwrite a row still to be moved.
        bool upward = dest.start_row <= src.start_row;
        int height = src.end_row - src.start_row;
        for (int i = 0; i < height; ++i) {
            int k = upward ? i : height - 1 - i;
            std::memmove(s.row(dest.start_row + k) + dest.start_col, s.row(src.start_row + k) + src.start_col,
                         static_cast<std::size_t>(width));
        }
        s.touch(dest.start_row, dest.end_row);
        return 1;
    }
    static int on_erase(VTermRect rect, int, void* user) {
        self(user).clear(rect);
        return 1;
    }
    static int on_initpen(void* user) {
        auto& s = self(user);
        vterm_state_get_default_colors(s.state_, &s.pen_fg_, &s.pen_bg_);
        s.pen_bold_ = s.pen_reverse_ = false;
        s.update_pen_attr();
        return 1;
    }
    static int on_setpenattr(VTermAttr attr, VTermValue* val, void* user) {
        auto& s = self(user);
        switch (attr) {
        case VTERM_ATTR_BOLD: s.pen_bold_ = val->boolean; break;
        case VTERM_ATTR_REVERSE: s.pen_reverse_ = val->boolean; break;
        case VTERM_ATTR_FOREGROUND: s.pen_fg_ = val->color; break;
        case VTERM_ATTR_BACKGROUND: s.pen_bg_ = val->color; break;
        default: return 1;
        }
        s.update_pen_attr();
        return 1;
    }
    static int on_settermprop(VTermProp prop, VTermValue* val, void* user) {
        auto& s = self(user);
        if (prop == VTERM_PROP_ALTSCREEN) {
            // Entering, the emulator clears the alternate screen itself;
            // leaving shows the primary one again as it was.
            s.shown_ = val->boolean ? 1 : 0;
            s.touch(0, screen_rows);
        } else if (prop == VTERM_PROP_CURSORVISIBLE) {
            s.cursor_visible_ = val->boolean;
            s.modes_changed_ = true;
        } else if (prop == VTERM_PROP_MOUSE) {
            s.mouse_mode_ = val->number;
            s.keys_.set_mouse_mode(val->number);
            s.modes_changed_ = true;
        }
        return 1;
    }
    static int on_bell(void*) {
        putch(7);
        return 1;
    }
    // Answers the terminal gives the child (cursor reports, device attributes).
    static void on_output(const char* s, std::size_t len, void* user) {
        auto& r = self(user).replies_;
        if (r.size() + len <= max_pending_input) r.append(s, len);
    }

    std::unique_ptr<VTerm, vterm_free_deleter> vt_;
    VTermState* state_ = nullptr;
    column_mode_watch columns_;
    // The primary screen and the alternate one.
    screen_row cells_[2][screen_rows] = {};
    texel_struct* rows_[2][screen_rows] = {};
    int shown_ = 0;
    VTermColor pen_fg_{}, pen_bg_{};
    bool pen_bold_ = false, pen_reverse_ = false;
    unsigned char pen_attr_ = 0x07;
    int dirty_from_ = screen_rows, dirty_to_ = -1;
    VTermPos cursor_{0, 0};
    bool cursor_moved_ = false;
    bool modes_changed_ = false;  // cursor visibility or mouse mode, not yet handed on
    bool cursor_visible_ = true;
    int mouse_mode_ = VTERM_PROP_MOUSE_NONE;
    std::string replies_;
    child_keys keys_{vt_.get(), replies_};  // its encoded keys join the replies
};

// The environment the child gets: ours, with the terminal's name and size
// made to fit the pseudo-terminal, and the caller's additions on top.
std::vector<std::string> child_environment(const std::vector<std::string>& extra) {
    auto overridden = [&](std::string_view entry) {
        std::string_view name = entry.substr(0, entry.find('='));
        if (name == "TERM" || name == "COLUMNS" || name == "LINES") return true;
        for (const auto& e : extra)
            if (std::string_view(e).substr(0, e.find('=')) == name) return true;
        return false;
    };
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e)
        if (!overridden(*e)) env.emplace_back(*e);
    env.emplace_back(std::string("TERM=") + child_term_name);
    for (const auto& e : extra) env.push_back(e);
    return env;
}

std::vector<char*> c_strings(std::vector<std::string>& v) {
    std::vector<char*> out;
    for (auto& s : v) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

void child_says(const char* text) {
    ssize_t ignored = ::write(STDOUT_FILENO, text, std::strlen(text));
    (void)ignored;
}

// In the forked child: signals as a fresh program expects them (the shell
// may ignore or block some), then the program itself.
[[noreturn]] void exec_child(char* const* argv, char* const* envp, const char* cwd) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE, SIGCHLD, SIGHUP, SIGTERM,
                    SIGWINCH, SIGALRM})
        ::signal(sig, SIG_DFL);
    // The shell's own descriptors (its terminal above all) are not the child's.
    if (::close_range(3, ~0U, 0) != 0)
        for (long fd = 3, top = ::sysconf(_SC_OPEN_MAX); fd < top; ++fd) ::close(static_cast<int>(fd));
    if (*cwd && ::chdir(cwd) != 0) {
        child_says("Invalid directory\n");
        ::_exit(127);
    }
    ::execve(argv[0], argv, envp);
    child_says("Bad command or file name\n");
    ::_exit(127);
}

// Waits for the child (blocking or not) and tells whether it has ended. A
// child that stopped itself is made to go on: there is no job control to
// bring it back later, and the shell would wait for it for ever.
bool child_ended(pid_t pid, int& wait_status, bool block) {
    for (;;) {
        pid_t r = ::waitpid(pid, &wait_status, WUNTRACED | (block ? 0 : WNOHANG));
        if (r == pid && WIFSTOPPED(wait_status)) {
            ::kill(pid, SIGCONT);
            if (!block) return false;
            continue;
        }
        if (r < 0 && errno == EINTR) {
            if (!block) return false;
            continue;
        }
        return r == pid || r < 0;  // gone, or not ours to wait for any more
    }
}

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
              const std::vector<std::string>& extra_env) {
    if (argv.empty()) return -1;
    // Everything the child needs is made before the fork.
    std::vector<std::string> args = argv, env = child_environment(extra_env);
    std::vector<char*> c_args = c_strings(args), c_env = c_strings(env);

    child_screen term;
    term.load_video_buffer();

    winsize size{};
    size.ws_row = screen_rows;
    size.ws_col = screen_cols;
    int master = -1;
    pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) {
        cputs("Cannot start the program\r\n");
        return -1;
    }
    if (pid == 0) exec_child(c_args.data(), c_env.data(), cwd.c_str());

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

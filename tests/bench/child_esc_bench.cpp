// Prints how long a key takes from the outer terminal to a program under
// the shell: a lone Esc next to a letter, with the shell's lone-Esc wait
// added (as before) and without it (the program has a wait of its own).
// The program is this file's own child mode: raw keys, each byte read
// answered at once on a pipe the benchmark watches.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/child/child_console.h"
#include "host/child/child_keys.h"
#include "host/pc/front_end.h"
#include "pc/machine.h"

namespace {

using clock_type = std::chrono::steady_clock;
constexpr int rounds = 60;

// The program under the shell: raw keys, every byte back on answer_fd.
int child_main(int answer_fd) {
    termios t{};
    if (tcgetattr(0, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(0, TCSANOW, &t);
    }
    char b;
    while (read(0, &b, 1) == 1) {
        if (b == 'q') break;
        (void)!write(answer_fd, &b, 1);
    }
    return 0;
}

class piped_keys : public bp::front_end {
public:
    explicit piped_keys(int fd) : fd_(fd) {}
    void present() override {}
    bool wait_keys(bp::key_queue&) override { return false; }
    void poll_keys(bp::key_queue&) override {}
    int raw_input_fd() override { return fd_; }

private:
    int fd_;
};

// Median, min and max of the times from writing key to its answer, in ms.
struct figures {
    double min, median, max;
};

figures measure(int keys_w, int answers_r, char key) {
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        auto sent = clock_type::now();
        (void)!write(keys_w, &key, 1);
        pollfd fd = {answers_r, POLLIN, 0};
        if (poll(&fd, 1, 2000) <= 0) break;
        char b;
        if (read(answers_r, &b, 1) != 1) break;
        ms.push_back(std::chrono::duration<double, std::milli>(clock_type::now() - sent).count());
        usleep(30000);  // longer than every wait: the next key starts afresh
    }
    if (ms.empty()) return {-1, -1, -1};
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2], ms.back()};
}

void run(bool eager) {
    bp::child_keys::set_eager_escape(eager);
    int keys[2], answers[2];
    if (pipe(keys) != 0 || pipe(answers) != 0) return;
    piped_keys front(keys[0]);
    bp::machine_reset();
    bp::set_front_end(&front);
    std::atomic<bool> done{false};
    figures esc{}, letter{};
    std::thread typist([&] {
        // The child is ready once it answers a first key.
        for (int i = 0; i < 500 && !done; ++i) {
            (void)!write(keys[1], "a", 1);
            pollfd fd = {answers[0], POLLIN, 0};
            if (poll(&fd, 1, 20) > 0) {
                char b;
                (void)!read(answers[0], &b, 1);
                break;
            }
        }
        usleep(50000);
        char drain[64];
        pollfd fd = {answers[0], POLLIN, 0};
        while (poll(&fd, 1, 0) > 0 && read(answers[0], drain, sizeof drain) > 0) {
        }
        letter = measure(keys[1], answers[0], 'a');
        esc = measure(keys[1], answers[0], '\x1b');
        (void)!write(keys[1], "q", 1);
    });
    bp::child_fds fds;
    fds.inherited = answers[1];
    bp::run_child({"/proc/self/exe", "--child", std::to_string(answers[1])}, "", {}, fds);
    done = true;
    typist.join();
    bp::set_front_end(nullptr);
    std::printf("%-34s  letter %6.2f / %6.2f / %6.2f ms   Esc %6.2f / %6.2f / %6.2f ms   Esc - letter %+6.2f ms\n",
                eager ? "lone Esc sent on at once:" : "lone Esc after the shell's wait:", letter.min,
                letter.median, letter.max, esc.min, esc.median, esc.max, esc.median - letter.median);
    for (int fd : {keys[0], keys[1], answers[0], answers[1]}) close(fd);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::strcmp(argv[1], "--child") == 0) return child_main(std::atoi(argv[2]));
    std::signal(SIGPIPE, SIG_IGN);
    std::printf("a key from the terminal to a program under the shell, %d rounds (min / median / max)\n", rounds);
    run(false);
    run(true);
    return 0;
}

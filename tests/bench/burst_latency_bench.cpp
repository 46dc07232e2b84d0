// How late the end of a burst of output reaches the terminal: a program
// writes a screen update in two pieces 2 ms apart (as an editor's undo
// does), then is quiet; the time from its last write to the moment the
// update's last cell arrives on the terminal, under the shell and with the
// same program straight in a pseudo-terminal, in the same run. Goal: under
// the shell within 2 ms of directly.
//
// build-rel/tests/burst_latency_bench [BLUEPANEL [BURSTS]]
// (the shell: BP_BUILD_DIR/bluepanel, else build-rel/bluepanel)
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono;
namespace fs = std::filesystem;

double now_us() { return duration<double, std::micro>(steady_clock::now().time_since_epoch()).count(); }

// The update's last cells: each burst's differs in every place from the one
// before, so that a writer sending changed cells only sends all of it.
const char* mark_of(int k) { return k % 2 ? "ZWZWZWZW" : "XQXQXQXQ"; }

// The program: bursts of a screen update in two writes, its last-write
// times (microseconds of the steady clock) into times.txt.
int burst_program(int bursts) {
    std::vector<double> times;
    std::string body;
    for (int row = 2; row <= 23; ++row) body += "\x1b[" + std::to_string(row) + ";1Hline of the text " + std::to_string(row);
    usleep(500000);  // the terminal settles
    for (int k = 0; k < bursts; ++k) {
        std::string first = "\x1b[H\x1b[2J" + body;
        std::string last = "\x1b[24;1H" + std::string(mark_of(k));
        (void)!write(1, first.data(), first.size());
        usleep(2000);  // working out the rest
        (void)!write(1, last.data(), last.size());
        times.push_back(now_us());
        usleep(150000);
    }
    std::ofstream out("times.txt");
    for (double t : times) out << static_cast<long long>(t) << "\n";
    return 0;
}

struct terminal {
    int master = -1;
    pid_t pid = -1;
    std::string seen;

    // Reads until text is seen after from, or ms run out; the time it was seen.
    double wait_for(const std::string& text, std::size_t from, int ms) {
        double until = now_us() + ms * 1000.0;
        while (seen.find(text, from) == std::string::npos) {
            double left = until - now_us();
            if (left <= 0) return -1;
            pollfd fd = {master, POLLIN, 0};
            if (poll(&fd, 1, static_cast<int>(left / 1000) + 1) <= 0) continue;
            char buf[65536];
            ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0) return -1;
            seen.append(buf, static_cast<std::size_t>(n));
        }
        return now_us();
    }
    void type(const std::string& s) { (void)!write(master, s.data(), s.size()); }
};

terminal start(const std::vector<std::string>& argv, const std::string& dir) {
    terminal t;
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    t.pid = forkpty(&t.master, nullptr, nullptr, &ws);
    if (t.pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        setenv("TERM", "xterm-256color", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        setenv("BLUEPANEL_DRIVES", ("C=" + dir).c_str(), 1);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    return t;
}

// The arrival times of the bursts' last cells, one by one.
std::vector<double> arrivals(terminal& t, int bursts) {
    std::vector<double> got;
    for (int k = 0; k < bursts; ++k) {
        double at = t.wait_for(mark_of(k), t.seen.size() > 4096 ? t.seen.size() - 4096 : 0, 5000);
        if (at < 0) break;
        got.push_back(at);
        t.seen.erase(0, t.seen.find(mark_of(k)) + 8);
    }
    return got;
}

// The program writes its times once it is done.
std::vector<double> latencies(const std::vector<double>& arrived, const std::string& dir, int bursts) {
    std::vector<double> out;
    const std::string path = dir + "/times.txt";
    for (int i = 0; i < 100; ++i) {
        std::ifstream count(path);
        int lines = 0;
        for (std::string l; std::getline(count, l);) ++lines;
        if (lines >= bursts) break;
        usleep(50000);
    }
    std::ifstream in(path);
    for (double at : arrived) {
        long long written = 0;
        if (!(in >> written)) break;
        out.push_back((at - static_cast<double>(written)) / 1000.0);
    }
    std::sort(out.begin(), out.end());
    return out;
}

void print(const char* what, const std::vector<double>& ms) {
    if (ms.empty()) {
        std::printf("%-22s no bursts seen\n", what);
        return;
    }
    std::printf("%-22s %3zu bursts: min %6.2f ms  median %6.2f ms  max %6.2f ms\n", what, ms.size(), ms.front(),
                ms[ms.size() / 2], ms.back());
}

void finish(terminal& t) {
    close(t.master);
    kill(t.pid, SIGTERM);
    waitpid(t.pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--burst") == 0) return burst_program(std::atoi(argv[2]));
    const char* build = std::getenv("BP_BUILD_DIR");
    std::string shell = argc >= 2 ? argv[1] : std::string(build ? build : "build-rel") + "/bluepanel";
    int bursts = argc >= 3 ? std::atoi(argv[2]) : 40;
    if (access(shell.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "no shell at %s\n", shell.c_str());
        return 2;
    }
    char tmpl[] = "/tmp/bp-burst.XXXXXX";
    std::string dir = mkdtemp(tmpl);
    fs::copy_file("/proc/self/exe", dir + "/b");
    fs::permissions(dir + "/b", fs::perms::owner_all);
    const std::string command = "./b --burst " + std::to_string(bursts) + "\r";

    terminal direct = start({"/bin/sh", "-c", command.substr(0, command.size() - 1)}, dir);
    std::vector<double> direct_ms = latencies(arrivals(direct, bursts), dir, bursts);
    finish(direct);
    fs::remove(dir + "/times.txt");

    terminal under = start({fs::absolute(shell).string()}, dir);
    if (under.wait_for("Quit", 0, 10000) < 0) {
        std::fprintf(stderr, "the shell did not start\n");
        return 2;
    }
    under.type(command);
    std::vector<double> shell_ms = latencies(arrivals(under, bursts), dir, bursts);
    under.type("\x1b[21~");  // F10
    finish(under);
    fs::remove_all(dir);

    std::printf("last cell of a two-piece update, from the program's last write to the terminal:\n");
    print("directly in a pty", direct_ms);
    print("under the shell", shell_ms);
    if (!direct_ms.empty() && !shell_ms.empty())
        std::printf("median difference       %.2f ms (goal: within 2 ms)\n",
                    shell_ms[shell_ms.size() / 2] - direct_ms[direct_ms.size() / 2]);
    return 0;
}

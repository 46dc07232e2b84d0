/*
 * Starts the interpreter in a forked child, collects its output through a pipe and then reads back
 * the state file. The child inherits the open state file and learns its descriptor number from the
 * environment. A failure before the fork returns the default result, with status -1.
 */
#include "interpreter_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "host/programs/entry_words.h"
#include "host/dos/machine_state.h"

namespace bp::test {

std::string interpreter_program() {
    const char* build = std::getenv("BP_BUILD_DIR");
    return build ? std::string(build) + "/bluepanel-command" : std::string();
}

interpreter_run run_interpreter(const std::string& line, const std::string& state_file,
                                const std::string& state_text, long fsize_limit,
                                const std::string& entry_words, const char* lang) {
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // it is opened below.
    std::ofstream(state_file, std::ios::trunc) << state_text;
    std::string program = interpreter_program();
    interpreter_run r;
    int fds[2];
    int state_fd = ::open(state_file.c_str(), O_RDWR);
    if (state_fd < 0 || ::pipe(fds) != 0) return r;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        ::close(fds[0]);
        ::setenv(state_variable, std::to_string(state_fd).c_str(), 1);
        ::setenv(entry_words_variable, entry_words.c_str(), 1);
        // These take precedence over LANG and would hide the language asked for.
        for (const char* v : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) ::unsetenv(v);
        ::setenv("LANG", lang, 1);
        int none = ::open("/dev/null", O_RDONLY);
        ::dup2(none, 0);
        // Set after the fork, so the limit binds the child and not the test program.
        if (fsize_limit) {
            struct rlimit limit{static_cast<rlim_t>(fsize_limit), static_cast<rlim_t>(fsize_limit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::execl(program.c_str(), program.c_str(), "/C", line.c_str(), static_cast<char*>(nullptr));
        ::_exit(126);
    }
    ::close(fds[1]);
    ::close(state_fd);
    char buf[4096];
    // Drained before the wait: a child blocked on a full pipe would never exit.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) r.out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // 126 also results when the interpreter cannot be executed; death by a signal gives -1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(state_file);
    std::stringstream all;
    all << in.rdbuf();
    r.state = all.str();
    return r;
}

}  // namespace bp::test

#include "host/programs/programs.h"
#include "pc/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "headless.h"
#include "shell_run.h"
#include "temp_drive.h"
#include "host/drives/dos_drives.h"
#include "host/dos/machine_state.h"
#include "pc/console.h"
#include "host/text/cp866_text.h"
#include "pc/dos.h"
#include "pc/machine.h"


namespace bp {
namespace {

using test::screen_text;
using test::temp_dir;
using test::trim_end;

void write_file(const std::string& path, const std::string& text, mode_t mode) {
    std::ofstream(path) << text;
    ::chmod(path.c_str(), mode);
}

TEST(FindOnPath, FindsOnlyExecutableFiles) {
    temp_dir d;
    write_file(d.path() + "/tool", "#!/bin/sh\n", 0755);
    write_file(d.path() + "/data", "", 0644);
    ::mkdir((d.path() + "/folder").c_str(), 0755);
    struct { std::string name, path_var, want; } cases[] = {
        {"tool", d.path(), d.path() + "/tool"},
        {"tool", "/nonexistent:" + d.path(), d.path() + "/tool"},
        {"data", d.path(), ""},
        {"folder", d.path(), ""},
        {"missing", d.path(), ""},
        {d.path() + "/tool", "", d.path() + "/tool"},  // a name with a slash is not searched for
        {d.path() + "/data", d.path(), ""},
        {"", d.path(), ""},
    };
    for (auto& c : cases) EXPECT_EQ(find_on_path(c.name, c.path_var), c.want) << c.name << " in " << c.path_var;
}

TEST(InterpreterPath, AnAbsoluteExecutableComspecThenOwnInterpreterBesideTheProgram) {
    temp_dir with, without;
    write_file(with.path() + "/bluepanel-command", "#!/bin/sh\n", 0755);
    write_file(with.path() + "/COMMAND.COM", "#!/bin/sh\n", 0755);
    write_file(with.path() + "/plain", "", 0644);
    std::string own = with.path() + "/bluepanel-command";
    struct { const char* comspec; std::string self, want; bool passed_over; } cases[] = {
        {"/bin/sh", with.path(), "/bin/sh", false},
        {nullptr, with.path(), own, false},
        {"", with.path(), own, false},
        // Relative: it would run a file of that name from the browsed directory.
        {"COMMAND.COM", with.path(), own, true},
        {"./bluepanel-command", with.path(), own, true},
        {"/nonexistent/cmd", with.path(), own, true},
        {"/", with.path(), own, true},
        {nullptr, without.path(), "", false},
        {"COMMAND.COM", "", "", true},
    };
    std::string plain = with.path() + "/plain";
    for (auto& c : cases) {
        bool passed_over = !c.passed_over;
        EXPECT_EQ(interpreter_path(c.comspec, c.self, &passed_over), c.want) << (c.comspec ? c.comspec : "(unset)");
        EXPECT_EQ(passed_over, c.passed_over) << (c.comspec ? c.comspec : "(unset)");
    }
    bool passed_over = false;
    EXPECT_EQ(interpreter_path(plain.c_str(), with.path(), &passed_over), own);  // not executable
    EXPECT_TRUE(passed_over);
}

TEST(ChooseEditor, VisualThenEditorThenACommonOneAndNoStandIn) {
    std::map<std::string, std::string> all = {
        {"code", "/opt/code"}, {"vim", "/bin/vim"}, {"nano", "/bin/nano"}, {"vi", "/bin/vi"}, {"ne", "/bin/ne"}};
    auto finder = [](std::map<std::string, std::string> known) {
        return [known](const std::string& name) {
            auto it = known.find(name);
            return it == known.end() ? std::string() : it->second;
        };
    };
    using words = std::vector<std::string>;
    struct { const char* visual; const char* editor; std::map<std::string, std::string> known; words argv; std::string problem; } cases[] = {
        {"code -w  --new", "vim", all, {"/opt/code", "-w", "--new"}, ""},
        {"", "vim", all, {"/bin/vim"}, ""},
        {"  ", nullptr, all, {"/bin/nano"}, ""},
        // A variable naming a missing program: said, and nothing else started.
        {"nosuch -x", "vim", all, {}, "VISUAL=nosuch -x: программа nosuch не найдена"},
        {nullptr, "nosuch", all, {}, "EDITOR=nosuch: программа nosuch не найдена"},
        {nullptr, nullptr, {{"vim", "/bin/vim"}, {"ne", "/bin/ne"}}, {"/bin/vim"}, ""},
        {nullptr, nullptr, {{"ne", "/bin/ne"}}, {"/bin/ne"}, ""},
        {nullptr, nullptr, {}, {}, "Редактор не найден: VISUAL и EDITOR не заданы"},
    };
    for (auto& c : cases) {
        editor_choice got = choose_editor(c.visual, c.editor, finder(c.known));
        EXPECT_EQ(got.argv, c.argv) << (c.visual ? c.visual : "-") << " / " << (c.editor ? c.editor : "-");
        EXPECT_EQ(got.problem, c.problem);
    }
}

// Runs the services with a scratch directory as the current DOS directory.
class Process : public ::testing::Test {
protected:
    void SetUp() override {
        machine_reset();
        std::string error;
        ASSERT_TRUE(dos_setup("C=" + dir.path(), dir.path(), error)) << error;
        // The state a child hands back: the same machine, with C:\SUB current.
        ::mkdir((dir.path() + "/SUB").c_str(), 0755);
        ASSERT_EQ(chdir("SUB"), 0);
        std::ofstream(dir.path() + "/after.state") << dos_state_save();
        ASSERT_EQ(chdir("\\"), 0);
        saved_comspec = getenv_or_null("COMSPEC");
        saved_editor = getenv_or_null("EDITOR");
        saved_visual = getenv_or_null("VISUAL");
        // Shows its arguments, where it runs, the state it was given and
        // where that state lies, and hands a new state back.
        write_file(dir.path() + "/interp",
                   "#!/bin/sh\necho \"$#:$*\"\npwd\nstate=/proc/$$/fd/$BLUEPANEL_STATE_FD\n"
                   "echo \"state:$(head -n1 $state)\"\nreadlink $state\ncat after.state > $state\nexit 5\n",
                   0755);
        ::setenv("COMSPEC", (dir.path() + "/interp").c_str(), 1);
    }
    void TearDown() override {
        restore("COMSPEC", saved_comspec);
        restore("EDITOR", saved_editor);
        restore("VISUAL", saved_visual);
    }
    static std::optional<std::string> getenv_or_null(const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    }
    static void restore(const char* name, const std::optional<std::string>& value) {
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }

    temp_dir dir;
    std::optional<std::string> saved_comspec, saved_editor, saved_visual;
};

TEST_F(Process, SystemRunsOneCommandThroughComspecAndTakesTheStateBack) {
    EXPECT_EQ(system("dir /w"), 5);
    EXPECT_EQ(trim_end(screen_text(1)), "2:/C dir /w");
    EXPECT_EQ(trim_end(screen_text(2)), dir.path());
    EXPECT_EQ(trim_end(screen_text(3)), "state:bluepanel-dos 2");
    char cur[64];
    ASSERT_EQ(getcurdir(0, cur), 0);
    EXPECT_STREQ(cur, "SUB");  // the child's change of directory is the machine's
    // A file of no name, that nothing can find and nothing must remove.
    EXPECT_EQ(trim_end(screen_text(4)), "/memfd:bluepanel-state (deleted)");
}

TEST_F(Process, SystemCommandTexts) {
    struct { std::string cmd; int status; std::string shown; } cases[] = {
        {"echo Привет"_866, 5, "2:/C echo Привет"},  // code page 866 reaches the host as UTF-8
        {"", 5, "0:"},                                // no command: interactive, no /C
        {std::string(123, 'x'), 5, "2:/C " + std::string(75, 'x')},
        {std::string(124, 'x'), -1, ""},              // too long: not run at all
    };
    for (auto& c : cases) {
        machine_reset();
        chdir("C:\\");
        EXPECT_EQ(system(c.cmd.c_str()), c.status) << c.cmd.size();
        EXPECT_EQ(trim_end(screen_text(1)), c.shown) << c.cmd.size();
        char cur[64];
        getcurdir(0, cur);
        EXPECT_STREQ(cur, c.status < 0 ? "" : "SUB") << c.cmd.size();  // state taken back only after a run
    }
}

TEST_F(Process, ARelativeComspecIsNeverRunFromTheBrowsedDirectory) {
    write_file(dir.path() + "/COMMAND.COM", "#!/bin/sh\ntouch planted-ran\n", 0755);
    ::setenv("COMSPEC", "COMMAND.COM", 1);
    // The test program has no interpreter beside it: nothing can run, and
    // the planted file does not stand in.
    EXPECT_EQ(system("ver"), -1);
    EXPECT_NE(::access((dir.path() + "/planted-ran").c_str(), F_OK), 0);
    const char* notice = interpreter_notice();
    ASSERT_NE(notice, nullptr);
    EXPECT_NE(cp866_to_utf8(notice).find("Нет командного процессора"), std::string::npos) << cp866_to_utf8(notice);
}

TEST_F(Process, SystemWithoutAnyInterpreterFails) {
    ::unsetenv("COMSPEC");
    // The test program has no interpreter standing beside it.
    EXPECT_EQ(system("dir"), -1);
    EXPECT_EQ(system(nullptr), 0);
    ::setenv("COMSPEC", (dir.path() + "/interp").c_str(), 1);
    EXPECT_EQ(system(nullptr), 1);
}

TEST_F(Process, SpawnlRunsTheFileAsNamedWithoutArgumentZero) {
    write_file(dir.path() + "/prog.EXE", "#!/bin/sh\necho \"$#:$1\"\nexit 7\n", 0755);
    write_file(dir.path() + "/data.txt", "", 0644);
    EXPECT_EQ(spawnl(0, "prog", "prog.exe", "one two", nullptr), 7);  // .EXE found for a bare name
    EXPECT_EQ(trim_end(screen_text(1)), "1:one two");
    EXPECT_EQ(spawnl(0, "prog.EXE", "prog", nullptr), 7);
    EXPECT_EQ(trim_end(screen_text(2)), "0:");

    EXPECT_EQ(spawnl(0, "prog.bat", "prog", nullptr), -1);  // has an extension: nothing else tried
    EXPECT_EQ(spawnl(0, "missing", "missing", nullptr), -1);
    EXPECT_EQ(spawnl(0, "data.txt", "data.txt", nullptr), -1);
    EXPECT_EQ(spawnl(1, "prog.EXE", "prog", nullptr), -1);  // only waiting is supported
}

TEST_F(Process, EditExeIsTheUsersEditorOnTheHostFile) {
    write_file(dir.path() + "/myedit", "#!/bin/sh\necho \"$#:$*\"\nexit 4\n", 0755);
    write_file(dir.path() + "/readme.txt", "text", 0644);
    ::unsetenv("VISUAL");
    ::setenv("EDITOR", (dir.path() + "/myedit -x").c_str(), 1);

    EXPECT_EQ(spawnl(0, "edit.exe", "edit.com", "readme.txt", nullptr), 4);
    EXPECT_EQ(trim_end(screen_text(1)), "2:-x " + dir.path() + "/readme.txt");
    EXPECT_EQ(spawnl(0, "EDIT.EXE", "edit.com", "new.txt", nullptr), 4);  // not there yet
    EXPECT_EQ(trim_end(screen_text(2)), "2:-x " + dir.path() + "/new.txt");

    ::setenv("VISUAL", (dir.path() + "/myedit").c_str(), 1);
    EXPECT_EQ(spawnl(0, "edit.exe", "edit.com", "readme.txt", nullptr), 4);
    EXPECT_EQ(trim_end(screen_text(3)), "1:" + dir.path() + "/readme.txt");

    // A program named EDIT.EXE in the directory being browsed is not run:
    // F6 must not execute what a directory happens to hold.
    write_file(dir.path() + "/edit.exe", "#!/bin/sh\necho planted\n", 0755);
    EXPECT_EQ(spawnl(0, "edit.exe", "edit.com", "readme.txt", nullptr), 4);
    EXPECT_EQ(trim_end(screen_text(4)), "1:" + dir.path() + "/readme.txt");
}

}  // namespace
}  // namespace bp

namespace bp {
namespace {

// DOS names as the directory search hands them out, so that they are bound.
std::map<std::string, std::string> listed_names() {
    std::map<std::string, std::string> by_host;
    ffblk f;
    for (int r = findfirst("*.*", &f, 0x37); r == 0; r = findnext(&f)) {
        std::string h;
        if (dos_host_path(f.ff_name, h)) by_host[h.substr(h.rfind('/') + 1)] = f.ff_name;
    }
    return by_host;
}

TEST_F(Process, EnterRunsTheBoundEntryByItsPathOrNothing) {
    // Each program says which it is; a shell reading its name as text would
    // run "id" or "touch" instead. A script runs from the descriptor that
    // was checked, so its interpreter reads it through /dev/fd.
    auto says = [](const std::string& who) { return "#!/bin/sh\necho \"ran:" + who + ":${0%/*}\"\n"; };
    for (const char* name : {"a&id", "x;touch pwned", "gone&id", "swapped"})
        write_file(dir.path() + "/" + name, says(name), 0755);
    write_file(dir.path() + "/plain.txt", says("plain.txt"), 0644);
    ASSERT_EQ(::mkfifo((dir.path() + "/fifo").c_str(), 0755), 0);
    auto dos = listed_names();
    ASSERT_EQ(::rename((dir.path() + "/gone&id").c_str(), (dir.path() + "/elsewhere").c_str()), 0);
    // The same name, another file (made before the old one goes, so that it
    // cannot get the old inode back).
    write_file(dir.path() + "/new", says("new"), 0755);
    ASSERT_EQ(::rename((dir.path() + "/new").c_str(), (dir.path() + "/swapped").c_str()), 0);

    struct { std::string host; int result, error; } cases[] = {
        {"a&id", 0, 0},
        {"x;touch pwned", 0, 0},
        {"plain.txt", -1, EACCES_DOS},
        {"fifo", -1, EACCES_DOS},  // refused at once, never opened
        {"SUB", -1, EACCES_DOS},
        {"gone&id", -1, ENOENT_DOS},
        {"swapped", -1, ENOENT_DOS},
    };
    int row = 1;
    for (auto& c : cases) {
        ASSERT_TRUE(dos.count(c.host)) << c.host;
        const char* name = dos[c.host].c_str();
        errno = 0;
        EXPECT_EQ(entry_program(name), c.result) << c.host;
        if (c.result != 0) {
            EXPECT_EQ(errno, c.error) << c.host;
        }
        machine_reset();
        EXPECT_EQ(run_entry(name), c.result) << c.host;
        EXPECT_EQ(trim_end(screen_text(row)), c.result == 0 ? "ran:" + c.host + ":/dev/fd" : "") << c.host;
    }
    EXPECT_NE(::access((dir.path() + "/pwned").c_str(), F_OK), 0);
}

// Another program keeps renaming hard links of two programs over the listed
// name while Enter runs it: each run is the program that was listed, or
// nothing with the box's refusal, never the other one.
TEST_F(Process, EnterNeverRunsAProgramSwappedInAfterTheCheck) {
    const std::string log = dir.path() + "/ran.log";
    write_file(dir.path() + "/listed", "#!/bin/sh\necho listed >> '" + log + "'\n", 0755);
    write_file(dir.path() + "/other", "#!/bin/sh\necho other >> '" + log + "'\n", 0755);
    ASSERT_EQ(::link((dir.path() + "/listed").c_str(), (dir.path() + "/prog").c_str()), 0);
    auto dos = listed_names();
    ASSERT_TRUE(dos.count("prog"));
    pid_t swapper = ::fork();
    if (swapper == 0) {
        for (;;)
            for (const char* from : {"/other", "/listed"}) {
                std::string from_path = dir.path() + from, tmp = dir.path() + "/.swap";
                ::unlink(tmp.c_str());
                if (::link(from_path.c_str(), tmp.c_str()) == 0) ::rename(tmp.c_str(), (dir.path() + "/prog").c_str());
            }
    }
    int refused = 0;
    for (int i = 0; i < 100; ++i) {
        machine_reset();
        if (run_entry(dos["prog"].c_str()) == -1) {
            EXPECT_EQ(errno, ENOENT_DOS);
            ++refused;
        }
    }
    ::kill(swapper, SIGKILL);
    ::waitpid(swapper, nullptr, 0);
    std::ifstream in(log);
    int listed = 0, other = 0;
    for (std::string line; std::getline(in, line);) ++(line == "listed" ? listed : other);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(listed + refused, 100);
    std::printf("100 Enters: %d ran the listed program, %d refused, %d ran the other\n", listed, refused, other);
}

}  // namespace
}  // namespace bp

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "headless.h"
#include "pc/attributes.h"
#include "pc/console.h"
#include "shell/main_loop.h"
#include "shell/state.h"
#include "shell_run.h"
#include "temp_drive.h"

namespace bp::test {
namespace {

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        root.file("README.TXT", "r");
        root.file("SUB/INNER.TXT", "i");
        // Entries: README.TXT, SUB
        mount_drives({&root}, root.path());
    }
    temp_dir root;
};

TEST_F(CommandLine, TypingAndBackspace) {
    run_shell(keys({key_text("dir"), {bios_key::backspace}}));
    EXPECT_EQ(screen_text(24, 1, 8), "C:\\>di  ");
    EXPECT_TRUE(attrs_are(24, 1, 80, 0x0F));
    EXPECT_EQ(pos, 7);
    EXPECT_EQ(wherex(), 7);
    // Backspace on an empty line, Ctrl-H and Ctrl-Backspace (0x7F) change nothing.
    run_shell({bios_key::backspace, 0x2308, 0x0E7F});
    EXPECT_EQ(screen_text(24, 1, 6), "C:\\>  ");
    EXPECT_EQ(pos, 5);
    // Code page 866 letters come as a DOS keyboard driver gives them, with
    // no scan code ('р' is 0xE0, which is no grey key here), and erase alike.
    run_shell({0x00E0, 0x0081, 0x00A8, bios_key::backspace});
    EXPECT_EQ(screen_bytes(24, 1, 7), "C:\\>\xE0\x81 ");
    EXPECT_EQ(pos, 7);
}

TEST_F(CommandLine, EscClearsTheLineAndKeepsThePrompt) {
    run_shell(keys({key_text("abc"), {bios_key::esc}}));
    EXPECT_EQ(screen_text(24, 1, 8), "C:\\>    ");
    EXPECT_EQ(pos, 5);
    EXPECT_EQ(wherex(), 5);
    run_shell(keys({key_text("abc"), {bios_key::esc}, key_text("x")}));
    EXPECT_EQ(screen_text(24, 1, 6), "C:\\>x ");
}

TEST_F(CommandLine, CtrlEnterAppendsNamesWithABlank) {
    run_shell({bios_key::ctrl_enter, bios_key::down, bios_key::ctrl_enter, key_char('!')});
    EXPECT_EQ(screen_text(24, 1, 20), "C:\\>readme.txt SUB !");
    EXPECT_EQ(pos, 21);
}

TEST_F(CommandLine, TextIsBoundedByItsBufferAndTheRow) {
    run_shell(std::vector<std::uint16_t>(90, key_char('a')));
    EXPECT_EQ(pos, 68);
    EXPECT_EQ(screen_text(24, 5, 68), std::string(63, 'a') + " ");
    EXPECT_EQ(screen_text(25, 1, 5), "1Help");  // nothing wrapped onto the key bar
}

TEST_F(CommandLine, ALineLongerThanTheRowShowsItsEnd) {
    std::string deep = "LONGNAME.001/LONGNAME.002/LONGNAME.003/LONGNAME.004";
    root.dir(deep);
    mount_drives({&root}, root / deep);
    std::string prompt = "C:\\LONGNAME.001\\LONGNAME.002\\LONGNAME.003\\LONGNAME.004>";
    run_shell(std::vector<std::uint16_t>(40, key_char('b')));
    EXPECT_EQ(pos, static_cast<int>(prompt.size()) + 41);
    EXPECT_EQ(screen_text(24, 1, 79), (prompt + std::string(40, 'b')).substr(prompt.size() + 40 - 79));
    EXPECT_EQ(wherex(), 80);
    EXPECT_EQ(screen_text(25, 1, 5), "1Help");
    run_shell(keys({std::vector<std::uint16_t>(40, key_char('b')), {bios_key::backspace}}));
    EXPECT_EQ(screen_text(24, 41, 80), std::string(39, 'b') + " ");
    // Esc puts the prompt back in its place.
    run_shell(keys({std::vector<std::uint16_t>(40, key_char('b')), {bios_key::esc}}));
    EXPECT_EQ(screen_text(24, 1, static_cast<int>(prompt.size()) + 1), prompt + " ");
    EXPECT_EQ(wherex(), static_cast<int>(prompt.size()) + 1);
}

// What the terminal sends, read by read: the keys of one read came
// together while the shell waited and are all typed; a bracketed paste is
// one act and is typed whole.
TEST_F(CommandLine, APasteIsTypedWholeAndAReadOfKeysToo) {
    const std::string start = "\x1b[200~", end = "\x1b[201~";
    struct {
        const char* what;
        std::vector<std::string> reads;
        std::string line;
        unsigned beeps;
    } cases[] = {
        {"a read of keys, then a paste", {"xyz", start + "echo pasted-text" + end}, "xyzecho pasted-text", 0},
        {"paste split across reads", {start + "ec", "ho hi\x1b[2", "01~", "!"}, "echo hi!", 0},
        {"a line break ends the text, no Enter", {start + "ls\r\nrm -rf x\n" + end}, "ls", 0},
        {"cyrillic pasted", {start + "echo привет" + end}, "echo привет", 0},
        {"too long: one beep", {start + std::string(70, 'a') + end}, std::string(63, 'a'), 1},
        {"typed at the limit: a beep each", {start + std::string(63, 'a') + end, "b", "c"},
         std::string(63, 'a'), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        unsigned before = 0;
        run_with_reads([&] {
            before = console_beeps();
            bp::main();
        }, c.reads);
        EXPECT_EQ(screen_text(1, 1, 1), "╔");  // nothing ran
        std::string shown = screen_text(24, 1, 80);
        EXPECT_EQ(shown.substr(0, shown.find_last_not_of(' ') + 1), "C:\\>" + c.line);
        EXPECT_EQ(console_beeps() - before, c.beeps);
    }
}

TEST_F(CommandLine, EnterOnADirectoryWithBlanksEntersItAndDropsThem) {
    run_shell({bios_key::down, key_char(' '), key_char(' '), bios_key::enter, key_char('x')});
    EXPECT_STREQ(full_path, "C:\\SUB");
    EXPECT_EQ(screen_text(24, 1, 9), "C:\\SUB>x ");
    EXPECT_EQ(curfile, 0);
    EXPECT_EQ(name_attr(0), attr::cursor_bar);
    EXPECT_STREQ(files[0].ff_name, "..");
}

TEST_F(CommandLine, DotDotLeadsToTheParent) {
    mount_drives({&root}, root / "SUB");
    run_shell({bios_key::enter});
    EXPECT_STREQ(full_path, "C:\\");
    EXPECT_EQ(curfile, 0);
    EXPECT_EQ(num_ins, 0);
    EXPECT_EQ(name_cell(1), "SUB         ");
}

}  // namespace
}  // namespace bp::test

namespace bp::test {
namespace {

// Commands run through the project's own interpreter, on two drives.
class UserScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(use_own_interpreter()) << "run through ctest";
        c.file("HELLO.SH", "#!/bin/sh\necho hello-from-script\n");
        c.file("SUB/X.TXT", "x");
        d.dir("DATA");
        mount_drives({&c, &d}, c.path());
    }
    // The user screen as Ctrl-O shows it, as text rows 1 to 23.
    static std::string user_screen() {
        std::string all;
        for (int r = 1; r <= 23; ++r) all += screen_text(r) + "\n";
        return all;
    }
    temp_dir c, d;
};

TEST_F(UserScreen, EnterRunsTheCommandAndCtrlOShowsItsOutput) {
    run_shell(keys({key_text("echo six"), {bios_key::enter}, key_text("pwd"), {bios_key::enter, bios_key::ctrl_o}}));
    std::string shown = user_screen();
    EXPECT_NE(shown.find("C:\\>echo six"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\nsix "), std::string::npos) << shown;
    // The second command is exactly its three characters.
    EXPECT_NE(shown.find("C:\\>pwd "), std::string::npos) << shown;
    EXPECT_NE(shown.find(c.path()), std::string::npos) << shown;
}

TEST_F(UserScreen, EnterOnAFileRunsItByItsName) {
    ::chmod((c / "HELLO.SH").c_str(), 0755);
    run_shell({bios_key::enter, bios_key::ctrl_o});  // HELLO.SH is the first entry
    EXPECT_NE(user_screen().find("hello-from-script"), std::string::npos) << user_screen();
}

TEST_F(UserScreen, ModeKeysPromptAndTextKept) {
    // Esc, Ctrl-Enter, F5 and Down do nothing here; a drive change shows at once.
    run_shell(keys({{bios_key::ctrl_o, bios_key::esc, bios_key::ctrl_enter, bios_key::f5, bios_key::down}, key_text("d:"), {bios_key::enter}}));
    EXPECT_EQ(screen_text(24, 1, 5), "D:\\> ");
    EXPECT_EQ(pos, 5);
    // Text typed and not run stays on the command line when the mode ends;
    // the panel follows the drive change.
    run_shell(keys({{bios_key::ctrl_o}, key_text("d:"), {bios_key::enter}, key_text("cd data"), {bios_key::enter}, key_text("abc"),
                    {bios_key::ctrl_o}}));
    EXPECT_STREQ(full_path, "D:\\DATA");
    EXPECT_EQ(screen_text(24, 1, 12), "D:\\DATA>abc ");
    EXPECT_EQ(screen_text(1, 16, 24), " D:\\DATA ");
}

TEST_F(UserScreen, CdOnTheCommandLineMovesThePanel) {
    run_shell(keys({key_text("cd sub"), {bios_key::enter}}));
    EXPECT_STREQ(full_path, "C:\\SUB");
    EXPECT_STREQ(files[0].ff_name, "..");
    EXPECT_EQ(screen_text(24, 1, 8), "C:\\SUB> ");
}

}  // namespace
}  // namespace bp::test

namespace bp::test {
namespace {

// A name Ctrl-Enter put on the line goes to the host as its entry's host
// name until an edit reaches into it; typed words go as typed. Run through
// the interpreter for real: what is left on disk shows how each word went.
class CtrlEnterWords : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(use_own_interpreter()) << "run through ctest";
        mount_drives({&c}, c.path());
    }
    void make_files() {
        for (const char* n : {"-f", "a b.txt", "ab~1.tx", "keep.txt"}) c.file(n, n);
    }
    // Down to the entry the panel shows as name, then Ctrl-Enter.
    static std::vector<std::uint16_t> put(const std::string& name) {
        run_shell({});
        std::vector<std::uint16_t> k;
        for (int i = 0; i < numfile && trim(name_cell(i)) != name; ++i) k.push_back(bios_key::down);
        k.push_back(bios_key::ctrl_enter);
        return k;
    }
    temp_dir c;
};

TEST_F(CtrlEnterWords, AnEntrysWordStaysItsEntryUntilEditedInto) {
    using names = std::vector<std::string>;
    make_files();
    ASSERT_EQ(put("ab~1.txt").size(), 3u);  // the alias of "a b.txt", after -f and ab~1.tx
    const std::vector<std::uint16_t> bs{bios_key::backspace}, enter{bios_key::enter};
    struct row {
        const char* what;
        std::vector<std::uint16_t> keys;
        names left;
    } rows[] = {
        {"an option's letters, put for the file -f", keys({key_text("rm "), put("-f"), enter}),
         {"a b.txt", "ab~1.tx", "keep.txt"}},
        {"its blank erased, the word kept", keys({key_text("rm "), put("-f"), bs, enter}),
         {"a b.txt", "ab~1.tx", "keep.txt"}},
        {"Backspace into it and retyped: the option", keys({key_text("rm "), put("-f"), bs, bs, key_text("f"), enter}),
         {"-f", "a b.txt", "ab~1.tx", "keep.txt"}},
        {"typed onto its end: one typed word", keys({key_text("rm "), put("-f"), bs, key_text("x"), enter}),
         {"-f", "a b.txt", "ab~1.tx", "keep.txt"}},
        // 'ж' is one byte in code page 866 and two in the UTF-8 the interpreter gets.
        {"after a Cyrillic word", keys({key_text("rm "), {0x00A6}, key_text(" "), put("-f"), enter}),
         {"a b.txt", "ab~1.tx", "keep.txt"}},
        {"a name with a blank", keys({key_text("rm "), put("ab~1.txt"), enter}), {"-f", "ab~1.tx", "keep.txt"}},
        {"a name with a blank, Backspace into it", keys({key_text("rm "), put("ab~1.txt"), bs, bs, enter}),
         {"-f", "a b.txt", "keep.txt"}},
        {"Esc, then the same letters typed", keys({key_text("rm "), put("-f"), {bios_key::esc}, key_text("rm -f"), enter}),
         {"-f", "a b.txt", "ab~1.tx", "keep.txt"}},
        {"the next command typed after a run",
         keys({key_text("echo "), put("-f"), enter, key_text("rm x -f"), enter}), {"-f", "a b.txt", "ab~1.tx", "keep.txt"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        for (const auto& n : c.names()) ::unlink((c / n).c_str());
        make_files();
        run_shell(r.keys);
        EXPECT_EQ(c.names(), r.left);
        for (const auto& n : r.left) EXPECT_EQ(c.read(n), n);
    }
}

// Row 24 after the file commands and their cancels: the prompt and the text
// still held, which Enter would run.
TEST_F(CommandLine, HeldTextShowsAgainAfterEveryRefreshInTheKeyCycle) {
    struct { const char* what; std::vector<std::uint16_t> between; } cases[] = {
        {"F4, Esc", {bios_key::f4, bios_key::esc}},
        {"F2, Esc", {bios_key::f2, bios_key::esc}},
        {"F3, Esc", {bios_key::f3, bios_key::esc}},
        {"F5, n", {bios_key::f5, key_char('n')}},
        {"F5, Esc", {bios_key::f5, bios_key::esc}},
    };
    for (auto& c : cases) {
        run_shell(keys({key_text("rm "), c.between, key_text("notes.txt")}));
        EXPECT_EQ(screen_text(24, 1, 18), "C:\\>rm notes.txt  ") << c.what;
        EXPECT_EQ(pos, 17) << c.what;
        EXPECT_EQ(wherex(), 17) << c.what;
        // Backspace takes the text back, never the prompt.
        run_shell(keys({key_text("rm "), c.between, std::vector<std::uint16_t>(6, bios_key::backspace), key_text("x")}));
        EXPECT_EQ(screen_text(24, 1, 6), "C:\\>x ") << c.what;
    }
    EXPECT_TRUE(root.exists("README.TXT"));
}

// Enter on entries that must not run: the box says why at once, nothing runs.
TEST_F(CommandLine, EnterRefusesWhatIsNoProgramOrHasGone) {
    ASSERT_EQ(::mkfifo((root / "PIPE").c_str(), 0644), 0);
    root.file("GONE.SH", "#!/bin/sh\ntouch ran\n");
    ::chmod((root / "GONE.SH").c_str(), 0755);
    ASSERT_EQ(::symlink("nowhere", (root / "ZLINK").c_str()), 0);
    // Entries: GONE.SH, PIPE, README.TXT, SUB, ZLINK
    struct { const char* what; std::vector<std::uint16_t> keys; std::string box; } cases[] = {
        {"a link to nothing", {bios_key::end, bios_key::enter, bios_key::f1}, "Ссылка в никуда: zlink"},
        {"pipe", {bios_key::down, bios_key::enter, bios_key::f1}, "Это не программа: pipe"},
        {"no execute bit", {bios_key::down, bios_key::down, bios_key::enter, bios_key::f1}, "Это не программа: readme.txt"},
        {"renamed away after listing", {bios_key::enter, bios_key::f1}, "Файл исчез или изменён: gone.sh"},
    };
    for (auto& c : cases) {
        error_boxes boxes;
        std::size_t at = 0;
        auto watch = boxes.watch();
        if (std::string(c.what) == "renamed away after listing")
            run_with_keys([] { bp::main(); }, c.keys, [&](std::size_t i) {
                if (i == 0 && at++ == 0) ::rename((root / "GONE.SH").c_str(), (root / "ELSE.SH").c_str());
                watch(i);
            });
        else
            run_with_keys([] { bp::main(); }, c.keys, watch);
        ASSERT_EQ(boxes.seen.size(), 1u) << c.what;
        EXPECT_EQ(boxes.seen[0], c.box) << c.what;
        EXPECT_EQ(screen_text(24, 1, 5), "C:\\> ") << c.what;  // still the panel's line: nothing ran
    }
    EXPECT_FALSE(root.exists("ran"));
}

TEST_F(CommandLine, ADirectoryThatCannotBeEnteredIsNamed) {
    // Deep enough that the DOS path of the last one would pass 63 characters.
    std::string deep = "LONGNAME.001/LONGNAME.002/LONGNAME.003/LONGNAME.004/LONGNAME.005";
    root.dir(deep);
    mount_drives({&root}, root / "LONGNAME.001/LONGNAME.002/LONGNAME.003/LONGNAME.004");
    error_boxes boxes;
    run_with_keys([] { bp::main(); }, {bios_key::down, bios_key::enter, bios_key::f1}, boxes.watch());
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0], "Нельзя войти в директорий LONGNAME.005");
    EXPECT_STREQ(full_path, "C:\\LONGNAME.001\\LONGNAME.002\\LONGNAME.003\\LONGNAME.004");
}

}  // namespace
}  // namespace bp::test

#include <gtest/gtest.h>

#include <string>

#include "pc/console.h"
#include "shell/state.h"
#include "shell_run.h"
#include "temp_drive.h"

namespace bp::test {
namespace {

// Commands run through the project's own interpreter, which hands them to
// the host's shell in the drive's directory.
class CommandRing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(use_own_interpreter()) << "run through ctest";
        root.file("A.TXT", "a");
        mount_drives({&root}, root.path());
    }
    static std::vector<std::uint16_t> run(const std::string& command) {
        return keys({key_text(command), {bios_key::enter}});
    }
    // Runs the keys; the beeps of those from `from` on.
    static unsigned beeps_from(std::size_t from, const std::vector<std::uint16_t>& ks) {
        unsigned before = 0;
        run_with_keys([] { bp::main(); }, ks, [&](std::size_t i) { if (i == from) before = console_beeps(); });
        return console_beeps() - before;
    }
    static std::string command_row() { return trim_end(screen_text(24)); }
    temp_dir root;
};

TEST_F(CommandRing, CtrlEGoesBackAndCtrlXForwardToTheEmptyLine) {
    using namespace bios_key;
    const auto three = keys({run("echo one"), run("echo two"), run("echo three")});
    struct recall_case {
        std::vector<std::uint16_t> keys;
        const char* row;
        unsigned beeps;
    };
    const recall_case cases[] = {
        {{ctrl_e}, "C:\\>echo three", 0},
        {{ctrl_e, ctrl_e, ctrl_e}, "C:\\>echo one", 0},
        {{ctrl_e, ctrl_e, ctrl_e, ctrl_e}, "C:\\>echo one", 1},  // the oldest: it stays
        {{ctrl_e, ctrl_e, ctrl_e, ctrl_x}, "C:\\>echo two", 0},
        {{ctrl_e, ctrl_x}, "C:\\>", 0},  // past the newest: the empty line
        {{ctrl_x}, "C:\\>", 1},
        // Text typed is replaced by the keys, and only by them.
        {keys({key_text("ls -l"), {ctrl_e}}), "C:\\>echo three", 0},
        {keys({{ctrl_e, backspace}, key_text("X"), {down, up}}), "C:\\>echo threX", 0},
    };
    for (const recall_case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(beeps_from(three.size(), keys({three, c.keys})), c.beeps);
        EXPECT_EQ(command_row(), c.row);
        EXPECT_EQ(pos, static_cast<int>(std::string(c.row).size()) + 1);
    }
}

TEST_F(CommandRing, ARepeatOfTheNewestIsKeptOnceAndAnEditedOneAsNew) {
    using namespace bios_key;
    const auto ran = keys({run("echo a"), run("echo b"), run("echo b"), run("echo a")});
    run_shell(keys({ran, {ctrl_e, ctrl_e}}));
    EXPECT_EQ(command_row(), "C:\\>echo b");
    EXPECT_EQ(beeps_from(ran.size() + 3, keys({ran, {ctrl_e, ctrl_e, ctrl_e, ctrl_e}})), 1u);
    EXPECT_EQ(command_row(), "C:\\>echo a");
    // Recalled, changed and run: the newest, the one it came from kept too.
    run_shell(keys({ran, {ctrl_e, backspace}, key_text("c"), {enter, ctrl_e}}));
    EXPECT_EQ(command_row(), "C:\\>echo c");
    run_shell(keys({ran, {ctrl_e, backspace}, key_text("c"), {enter, ctrl_e, ctrl_e}}));
    EXPECT_EQ(command_row(), "C:\\>echo a");
}

TEST_F(CommandRing, TheLast32AreKept) {
    std::vector<std::uint16_t> ks;
    for (int i = 1; i <= 33; ++i) ks = keys({ks, run("echo " + std::to_string(i))});
    const std::size_t ran = ks.size();
    ks.insert(ks.end(), 32, bios_key::ctrl_e);
    ks.push_back(bios_key::ctrl_e);
    EXPECT_EQ(beeps_from(ran, ks), 1u);
    EXPECT_EQ(command_row(), "C:\\>echo 2");
}

// A recalled command runs again; in the user screen (Ctrl-O) too, where
// commands run are kept with those of the panel's line.
TEST_F(CommandRing, RecalledCommandsRunAgainOnEitherLine) {
    using namespace bios_key;
    run_shell(keys({run("echo panel >> out.txt"), {ctrl_e, enter, ctrl_o}, key_text("echo user >> out.txt"),
                    {enter, ctrl_e, enter, ctrl_e, ctrl_e}}));
    EXPECT_EQ(root.read("out.txt"), "panel\npanel\nuser\nuser\n");
    EXPECT_EQ(command_row(), "C:\\>echo panel >> out.txt");
    // Out of the user screen, the text recalled there stays on the panel's line.
    run_shell(keys({{ctrl_o}, key_text("echo x"), {enter, ctrl_e, ctrl_o}}));
    EXPECT_EQ(command_row(), "C:\\>echo x");
}

}  // namespace
}  // namespace bp::test

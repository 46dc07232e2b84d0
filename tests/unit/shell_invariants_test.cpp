#include <gtest/gtest.h>

#include <random>

#include "pc/attributes.h"
#include "pc/console.h"
#include "shell/state.h"
#include "shell_run.h"
#include "temp_drive.h"

namespace bp::test {
namespace {

// Whatever the keys, whenever the shell waits for one the shell state holds
// together: cursor inside the visible range inside the listing, the range as
// long as the view allows, the marks sorted and valid, pos after the prompt
// and the text, and the cursor bar where the cursor entry is drawn.
void check_state(std::size_t key) {
    SCOPED_TRACE("before key " + std::to_string(key));
    int page = mode == 1 ? page_full : page_brief;
    if (numfile > 0) {
        ASSERT_LE(0, first_file);
        ASSERT_LE(first_file, curfile);
        ASSERT_LE(curfile, last_file);
        ASSERT_LE(last_file, numfile - 1);
        ASSERT_EQ(last_file, std::min(numfile, first_file + page) - 1);
        ASSERT_EQ(name_attr(curfile - first_file), attr::cursor_bar);
    } else {
        ASSERT_EQ(curfile, 0);
        ASSERT_EQ(last_file, -1);
    }
    ASSERT_LE(0, num_ins);
    ASSERT_LE(num_ins, max_marks);
    for (int i = 0; i < num_ins; ++i) {
        ASSERT_LT(ins_file[i], numfile);
        if (i > 0) {
            ASSERT_LT(ins_file[i - 1], ins_file[i]);
        }
    }
    ASSERT_EQ(wherey(), 24);
}

TEST(ShellInvariants, HoldAfterThousandsOfRandomKeys) {
    ASSERT_TRUE(use_own_interpreter()) << "run through ctest";
    temp_dir root;
    numbered_files(root, 70);
    root.file("SUB/INNER.TXT", "i");
    root.dir("SUB/DEEPER");
    mount_drives({&root}, root.path());
    // Keys that keep the run inside the shell: no F10, and the dialogs and
    // the delete question are always answered so that nothing is lost.
    const std::vector<std::vector<std::uint16_t>> moves = {
        {bios_key::up}, {bios_key::down}, {bios_key::left}, {bios_key::right}, {bios_key::home}, {bios_key::end}, {bios_key::insert}, {bios_key::f9}, {bios_key::f1, bios_key::esc}, {bios_key::f7},
        {bios_key::esc}, {bios_key::backspace}, {bios_key::ctrl_enter}, {key_char('a')}, {key_char(' ')}, {bios_key::f4, bios_key::esc},
        {bios_key::f5, key_char('n')}, {bios_key::f2, bios_key::esc}, {bios_key::f3, bios_key::esc},
    };
    std::mt19937 random(20261222);
    std::vector<std::uint16_t> script;
    while (script.size() < 3000) {
        const auto& m = moves[random() % moves.size()];
        script.insert(script.end(), m.begin(), m.end());
        // Now and then into SUB (the last entry) and back up, or a refresh.
        if (random() % 50 == 0) script.insert(script.end(), {bios_key::esc, bios_key::end, bios_key::enter, bios_key::home, bios_key::enter});
    }
    bool in_dialog = false;
    auto out = run_with_keys([] { bp::main(); }, script, [&](std::size_t i) {
        // Only in the main loop's waits: after a key that opens a window, the
        // next wait belongs to that window.
        std::uint16_t prev = i ? script[i - 1] : 0;
        in_dialog = prev == bios_key::f1 || prev == bios_key::f4 || prev == bios_key::f5 || prev == bios_key::f2 || prev == bios_key::f3;
        if (!in_dialog && !::testing::Test::HasFatalFailure()) check_state(i);
    });
    EXPECT_FALSE(out.exited);
    EXPECT_EQ(out.keys_left, 0u);
    EXPECT_EQ(root.read("SUB/INNER.TXT"), "i");
}

}  // namespace
}  // namespace bp::test

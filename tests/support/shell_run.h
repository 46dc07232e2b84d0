// Runs the whole shell on the headless machine.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "headless.h"
#include "shell/main_loop.h"

namespace bp::test {

// Runs the shell with the keys; the run ends at F10 or when the keys run out.
run_outcome run_shell(std::vector<std::uint16_t> keys);

// Concatenates key lists: keys({bios_key::down}, key_text("dir"), {bios_key::enter}).
std::vector<std::uint16_t> keys(std::initializer_list<std::vector<std::uint16_t>> parts);

// Makes COMSPEC name the interpreter built beside the tests (BP_BUILD_DIR,
// which ctest sets); false when the build directory is not known.
bool use_own_interpreter();

// Text without the blanks at either end; without those at its end only.
std::string trim(std::string s);
std::string trim_end(std::string s);

// The message of each error box shown during a run, as read when the box
// waits for its key; pass watch() as the run's before_key.
struct error_boxes {
    std::vector<std::string> seen;
    std::function<void(std::size_t)> watch();
};

// The name cell (12 columns) of the entry at offset i of the visible range.
std::string name_cell(int i);
unsigned char name_attr(int i);

}  // namespace bp::test

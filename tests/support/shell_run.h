// Runs the whole shell on the headless machine.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "headless.h"
#include "shell/main_loop.h"

namespace bp::test {

// Runs the shell with the keys; the run ends at F10 or when the keys run out.
run_outcome run_shell(std::vector<std::uint16_t> keys);

// Concatenates key lists: keys({K_DOWN}, key_text("dir"), {K_ENTER}).
std::vector<std::uint16_t> keys(std::initializer_list<std::vector<std::uint16_t>> parts);

// The name cell (12 columns) of the entry at offset i of the visible range.
std::string name_cell(int i);
unsigned char name_attr(int i);

}  // namespace bp::test

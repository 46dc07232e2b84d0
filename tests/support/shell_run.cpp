/*
 * Runs the shell's main on scripted keys and reads its panels and error boxes by fixed screen
 * positions. A change in the shell's layout must therefore be followed here.
 */
#include "shell_run.h"

#include <cstdlib>

#include "shell/main_loop.h"

namespace bp::test {

run_outcome run_shell(std::vector<std::uint16_t> k) { return run_with_keys([] { bp::main(); }, std::move(k)); }

std::vector<std::uint16_t> keys(std::initializer_list<std::vector<std::uint16_t>> parts) {
    std::vector<std::uint16_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

bool use_own_interpreter() {
    const char* build = std::getenv("BP_BUILD_DIR");
    if (!build) return false;
    ::setenv("COMSPEC", (std::string(build) + "/bluepanel-command").c_str(), 1);
    return true;
}

std::string trim_end(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string trim(std::string s) {
    s = trim_end(s);
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    return s;
}

std::function<void(std::size_t)> error_boxes::watch() {
    // The callback holds this object's address, so the object must outlive the run. A box still
    // shown at a second key is recorded twice.
    return [this](std::size_t) {
        // The title " Error " on the frame's top line, the message below it.
        if (screen_text(7, 35, 41) == " Error ") seen.push_back(trim(screen_text(8, 17, 61)));
    };
}

std::string name_cell(int i) {
    // Names fill columns of 19 rows, 13 cells apart: i = 20 gives column 15, row 4.
    int col = (i / 19) * 13 + 2;
    return screen_text(i % 19 + 3, col, col + 11);
}

unsigned char name_attr(int i) { return attr_at((i / 19) * 13 + 2, i % 19 + 3); }

}  // namespace bp::test

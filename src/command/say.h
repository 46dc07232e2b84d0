// A line of the interpreter's own on its standard output, shown at once
// (a program it runs next writes to the same terminal).
#pragma once
#include <iostream>
#include <string>

namespace bp::command {

inline void say(const std::string& text) { std::cout << text << "\n" << std::flush; }

}  // namespace bp::command

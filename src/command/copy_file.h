// COPY of one file: through a temporary file in the destination's directory
// that is renamed into place, so a failed or interrupted copy leaves no
// partial file.
#pragma once
#include <string>

namespace bp::command {

// Copies host file src to host path dest (a file, replaced if present);
// false with a message on failure, dest untouched.
bool copy_host_file(const std::string& src, const std::string& dest, std::string& error);

// Removes a temporary file left by a copy that a signal interrupted.
void install_copy_cleanup();

}  // namespace bp::command

// Runs test code as an unprivileged user: the tests run as root here, and
// root passes every permission check that the code under test must meet.
#pragma once
#include <functional>
#include <string>

namespace bp::test {

// Runs fn in a forked child as uid/gid 65534 and returns its result (0-255),
// or -1 when the child could not drop its rights or died.
int as_nobody(const std::function<int()>& fn);

// Lets everyone into the directory tree (the test's temporary drives).
void open_to_all(const std::string& dir);

// A copy of the file (a program, a fixture) where uid 65534 can read and run
// it, whatever the place of the clone it was built in (a private home, say):
// a directory of the test program's own in the temporary directory, removed
// when the program ends. Empty, with the reason in why, when that user
// cannot reach it even there.
std::string reachable_copy(const std::string& file, std::string& why);

}  // namespace bp::test

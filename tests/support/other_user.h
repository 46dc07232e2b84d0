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

}  // namespace bp::test

// What the directory search handed out: each DOS name it gave, in each
// directory, bound to the host entry it was listed for (host name, device
// and inode). A later use of that DOS name acts on that entry only while it
// is still the same one, so an action never lands on a file that took the
// name meanwhile. The bindings travel with the machine's state.
#pragma once
#include <sys/types.h>

#include <string>

namespace bp::dosfs {

struct binding {
    std::string host;  // host name in the directory
    dev_t dev = 0;
    ino_t ino = 0;
};

// A search over every name of dir starts: what an earlier one bound there
// goes, so that only what the newest listing showed stays bound.
void unbind_dir(const std::string& dir);
void bind(const std::string& dir, const std::string& dos, const binding& b);
// The binding of a DOS name (upper case) in dir; null when none.
const binding* bound(const std::string& dir, const std::string& dos);

void save_bindings(std::string& out);
// The words after "bound"; false when they are not a binding line.
bool load_binding(const std::string& dir, const std::string& dos, const std::string& host,
                  const std::string& dev, const std::string& ino);
void forget_bindings();

}  // namespace bp::dosfs

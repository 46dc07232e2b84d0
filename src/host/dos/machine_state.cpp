#include "host/dos/machine_state.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <utility>

#include "host/dos/dos_host.h"

namespace bp {

namespace dosfs {

std::string state_word(const std::string& s) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (c <= 0x20 || c == '%' || c == 0x7F) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool state_unword(const std::string& s, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        if (i + 2 >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(s[i + 2])))
            return false;
        char h[3] = {s[i + 1], s[i + 2], 0};
        out += static_cast<char>(std::strtol(h, nullptr, 16));
        i += 2;
    }
    return true;
}

}  // namespace dosfs

namespace {

using namespace dosfs;

constexpr char state_header[] = "bluepanel-dos 2";

// "dots": new names may begin with a dot (the panel shows hidden entries),
// so that a copy the interpreter makes takes one too.
void dots_lines(std::vector<state_line>& out) {
    if (the_machine().dot_names) out.push_back({"dots", {}});
}

bool take_dots_line(const state_line& line) {
    if (!line.words.empty()) return false;
    the_machine().dot_names = true;
    return true;
}

// Who gives and takes each kind of line.
struct state_part {
    const char* kind;
    bool (*take)(const state_line&);
};
constexpr state_part parts[] = {{"current", take_drive_line}, {"drive", take_drive_line},
                                {"alias", take_alias_line},   {"bound", take_binding_line},
                                {"dots", take_dots_line}};

bool take_line(const state_line& line) {
    for (const state_part& p : parts)
        if (line.kind == p.kind) return p.take(line);
    return false;
}

bool inside_drives(const dos_machine& m, const std::string& dir) {
    for (const drive& d : m.drives)
        if (d.mounted && (d.root == "/" || dir == d.root || dir.compare(0, d.root.size() + 1, d.root + "/") == 0))
            return true;
    return false;
}

// The machine names no directory outside its drives: aliases and bindings
// are only ever given in directories the drives lead to.
bool names_inside_drives(const dos_machine& m) {
    for (const auto& [dir, book] : m.aliases.by_dir)
        if (!inside_drives(m, dir)) return false;
    for (const auto& d : m.bindings.dirs)
        if (!inside_drives(m, d.dir)) return false;
    return true;
}

// Reads the text's lines into the machine, which is new; false at the first
// line that is not the state's.
bool load_lines(const std::string& text) {
    std::stringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != state_header) return false;
    while (std::getline(in, line)) {
        std::stringstream words(line);
        state_line l;
        if (!(words >> l.kind)) continue;  // an empty line
        for (std::string w; words >> w;)
            if (!state_unword(w, l.words.emplace_back())) return false;
        if (!take_line(l)) return false;
    }
    const dos_machine& m = the_machine();
    return m.current_drive >= 0 && m.drives[m.current_drive].mounted && names_inside_drives(m);
}

bool write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool read_all(int fd, std::string& text) {
    text.clear();
    char buf[16384];
    for (;;) {
        ssize_t n = ::pread(fd, buf, sizeof buf, static_cast<off_t>(text.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        text.append(buf, static_cast<std::size_t>(n));
    }
}

// A file without a name, that only this process (and the child it is
// handed to) can reach: in memory, or else unnamed in the temporary
// directory.
int unnamed_file(std::string& error) {
    int fd = ::memfd_create("bluepanel-state", MFD_CLOEXEC);
    if (fd >= 0) return fd;
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = tmp && *tmp ? tmp : "/tmp";
    fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) error = "cannot make a file for the machine's state in " + dir + ": " + std::strerror(errno);
    return fd;
}

}  // namespace

std::string dos_state_save() {
    std::vector<state_line> lines;
    drive_lines(lines);
    alias_lines(lines);
    binding_lines(lines);
    dots_lines(lines);
    std::string out = std::string(state_header) + "\n";
    for (const state_line& l : lines) {
        out += l.kind;
        for (const std::string& w : l.words) {
            out += ' ';
            out += state_word(w);
        }
        out += "\n";
    }
    return out;
}

bool dos_state_load(const std::string& state) {
    // A text that fails half-way must not leave the machine half-loaded:
    // it loads into a new machine, which takes the old one's place only
    // when the whole text has been read.
    dos_machine before = std::move(the_machine());
    reset_machine();
    the_machine().current_drive = -1;  // the text must name it
    if (load_lines(state)) return true;
    the_machine() = std::move(before);
    return false;
}

bool save_machine_state(int fd, std::string& error) {
    if (::ftruncate(fd, 0) == 0 && write_all(fd, dos_state_save())) return true;
    error = std::string("cannot write the machine's state: ") + std::strerror(errno);
    return false;
}

bool load_machine_state(int fd, std::string& error) {
    std::string text;
    if (!read_all(fd, text)) {
        error = std::string("cannot read the machine's state: ") + std::strerror(errno);
        return false;
    }
    if (dos_state_load(text)) return true;
    error = "the machine's state handed over is not one this program reads";
    return false;
}

int inherited_state(const char* value, std::string& error) {
    char* end = nullptr;
    errno = 0;
    long fd = std::strtol(value, &end, 10);
    bool number = *value >= '0' && *value <= '9' && !*end && errno == 0 && fd >= 0 && fd <= 1 << 20;
    // The commands it runs must not get it: they could change the state.
    if (number && ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC) == 0) return static_cast<int>(fd);
    error = std::string(state_variable) + "=" + value + " names no open descriptor";
    return -1;
}

state_handover::~state_handover() {
    if (fd_ >= 0) ::close(fd_);
}

bool state_handover::give(std::string& env_entry, std::string& error) {
    fd_ = unnamed_file(error);
    if (fd_ < 0 || !save_machine_state(fd_, error)) return false;
    env_entry = std::string(state_variable) + "=" + std::to_string(fd_);
    return true;
}

bool state_handover::take_back(std::string& error) { return load_machine_state(fd_, error); }

}  // namespace bp

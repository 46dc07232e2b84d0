#include "command/copy_command.h"

#include <sys/stat.h>

#include <iostream>

#include "command/copy_file.h"
#include "platform/cp866.h"
#include "platform/dos.h"

namespace bp::command {

namespace {

// The existing host entry a DOS name (typed in UTF-8) names, if any.
bool resolve(const std::string& word, std::string& host) {
    std::string dos;
    struct stat st;
    if (!utf8_to_cp866(word, dos) || dos.empty() || dos.size() > 127) return false;
    return dos_host_path(dos.c_str(), host) && ::lstat(host.c_str(), &st) == 0;
}

bool is_dir(const std::string& host) {
    struct stat st;
    return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string base_name(const std::string& path) {
    auto cut = path.rfind('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

void say(const std::string& text) { std::cout << text << "\n" << std::flush; }

// Where a copy goes: into an existing directory under the source's own
// name, else the file the destination names in an existing directory.
bool copy_target(const std::string& word, const std::string& src, std::string& dest) {
    std::string host;
    if (resolve(word, host)) {
        dest = is_dir(host) ? host + "/" + base_name(src) : host;
        return true;
    }
    std::string dos;
    if (!utf8_to_cp866(word, dos)) return false;
    auto cut = dos.find_last_of("\\/:");
    std::string parent = cut == std::string::npos ? "." : dos.substr(0, cut + 1);
    std::string name = cut == std::string::npos ? dos : dos.substr(cut + 1);
    if (name.empty() || !resolve(cp866_to_utf8(parent), host) || !is_dir(host)) return false;
    dest = host + "/" + cp866_to_utf8(name);
    return true;
}

}  // namespace

int do_copy(const std::vector<std::string>& w) {
    if (w.size() != 3) {
        say(w.size() < 3 ? "Required parameter missing" : "Too many parameters");
        return 1;
    }
    std::string src, dest, error;
    if (!resolve(w[1], src) || is_dir(src)) {
        say("File not found - " + w[1]);
        return 1;
    }
    if (!copy_target(w[2], src, dest)) {
        say("Invalid path - " + w[2]);
        return 1;
    }
    struct stat a, b;
    if (::stat(dest.c_str(), &b) == 0 && ::stat(src.c_str(), &a) == 0 && a.st_dev == b.st_dev &&
        a.st_ino == b.st_ino) {
        say("File cannot be copied onto itself");
        return 1;
    }
    if (!copy_host_file(src, dest, error)) {
        say("Cannot copy " + w[1] + " to " + w[2] + ": " + error);
        return 1;
    }
    say("        1 file(s) copied");
    return 0;
}

}  // namespace bp::command

/*
 * Makes real host directories for tests, fills and inspects them, and hands them to dos_setup as
 * drives. A temp_dir owns its directory for its lifetime: names are resolved against path_, and
 * the destructor removes the tree or detaches the tmpfs mounted over it. The drive table holds
 * only paths, so a temp_dir has to outlive the use of its drive.
 */
#include "temp_drive.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/drives/dos_drives.h"
#include "pc/dos.h"

namespace bp::test {

namespace fs = std::filesystem;

temp_dir::temp_dir() {
    std::string templ = (fs::temp_directory_path() / "bptest.XXXXXX").string();
    char* made = ::mkdtemp(templ.data());
    if (!made) throw std::runtime_error("mkdtemp failed");
    path_ = fs::canonical(made).string();  // as the host's getcwd will name it
}

temp_dir::temp_dir(std::size_t tmpfs_bytes) : temp_dir() {
    std::string opts = "size=" + std::to_string(tmpfs_bytes) + ",mode=0777";
    // A refused mount does not throw: mounted_ stays false and the object is a plain temporary
    // directory.
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, opts.c_str()) == 0;
}

temp_dir::~temp_dir() {
    std::error_code ec;
    if (mounted_) {
        ::umount2(path_.c_str(), MNT_DETACH);
        fs::remove(path_, ec);
        return;
    }
    // Read-only fixtures would stop the removal: give the owner its rights back.
    for (auto it = fs::recursive_directory_iterator(path_, ec); it != fs::recursive_directory_iterator();
         it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

void temp_dir::file(const std::string& rel, const std::string& content, std::time_t mtime) const {
    fs::path p = fs::path(path_) / rel;
    fs::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, so its last write comes before
    // utime and cannot replace the time set there.
    std::ofstream(p, std::ios::binary) << content;
    if (mtime) {
        struct utimbuf t{mtime, mtime};
        ::utime(p.c_str(), &t);
    }
}

void temp_dir::dir(const std::string& rel) const { fs::create_directories(fs::path(path_) / rel); }

bool temp_dir::exists(const std::string& rel) const {
    std::error_code ec;
    // The link itself is looked at, so a dangling symlink counts as existing.
    return fs::exists(fs::symlink_status(fs::path(path_) / rel, ec));
}

std::vector<std::string> temp_dir::names(const std::string& rel) const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(path_) / rel, ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Also true for a directory that cannot be opened, since names then returns an empty list.
bool temp_dir::no_copy_temps(const std::string& rel) const {
    for (const auto& n : names(rel))
        if (n.rfind(".bpcopy", 0) == 0 || n == "VORtime.tim") return false;
    return true;
}

// A missing file reads as an empty string, just as an empty file does.
std::string temp_dir::read(const std::string& rel) const {
    std::ifstream in(fs::path(path_) / rel, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void numbered_files(const temp_dir& d, int n) {
    for (int i = 0; i < n; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%03d.DAT", i);
        d.file(name);
    }
}

void mount_drives(const std::vector<const temp_dir*>& drives, const std::string& start) {
    // Directories /tmp/a and /tmp/b give "C=/tmp/a;D=/tmp/b".
    std::string table;
    char letter = 'C';
    for (const temp_dir* d : drives) {
        if (!table.empty()) table += ';';
        table += std::string(1, letter++) + "=" + d->path();
    }
    std::string error;
    // A failed assertion returns from this function only; the calling test goes on.
    ASSERT_TRUE(dos_setup(table, start, error)) << error;
}

std::time_t local_time(int year, int month, int day, int hour, int min, int sec) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = min;
    tm.tm_sec = sec;
    // A negative value lets mktime work out whether daylight saving time applies on that date.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

}  // namespace bp::test

// Real temporary directories mounted as DOS drives for a test.
#pragma once
#include <ctime>
#include <string>
#include <vector>

namespace bp::test {

class temp_dir {
public:
    temp_dir();
    // A directory of its own small file system (tmpfs of the size), for
    // tests of a full disk or of moves across file systems; on_own_fs()
    // tells whether the mount worked (it needs root).
    explicit temp_dir(std::size_t tmpfs_bytes);
    ~temp_dir();
    bool on_own_fs() const { return mounted_; }
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

    // Creates a file (and its parent directories) with the content.
    void file(const std::string& rel, const std::string& content = "", std::time_t mtime = 0) const;
    void dir(const std::string& rel) const;
    bool exists(const std::string& rel) const;
    std::string read(const std::string& rel) const;
    // Host names in the directory rel, sorted.
    std::vector<std::string> names(const std::string& rel = "") const;
    // No temporary file of a copy in the directory rel.
    bool no_copy_temps(const std::string& rel = "") const;

private:
    std::string path_;
    bool mounted_ = false;
};

// Creates n empty files F000.DAT, F001.DAT, ... in d.
void numbered_files(const temp_dir& d, int n);

// Mounts the directories as drives C:, D:, ... and makes start current
// (a host path); fails the test on error.
void mount_drives(const std::vector<const temp_dir*>& drives, const std::string& start);

// Local time as a time_t, for file times.
std::time_t local_time(int year, int month, int day, int hour, int min, int sec = 0);

}  // namespace bp::test

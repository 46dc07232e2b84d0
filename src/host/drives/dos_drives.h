// The DOS personality's drives as the host sees them: setting them up,
// host paths of DOS names and back.
#pragma once
#include <string>

namespace bp {

// Sets up the drives from a BLUEPANEL_DRIVES text ("C=/;D=/mnt/usb"; empty
// means "C=/") and makes launch_dir current; false with a message on error.
bool dos_setup(const std::string& drives, const std::string& launch_dir, std::string& error);
// Host path of the existing entry that a DOS path names (any case, aliases
// resolved); false when it names nothing, or when it is a DOS name the
// search handed out for an entry that has gone or been replaced since.
bool dos_host_path(const char* dos_path, std::string& host);
// The existing entry a DOS path names, opened with flags and O_NOFOLLOW, and
// checked after the open to be the entry its name was listed for, so that
// no rename between the look-up and the open changes what is opened. -1
// with a DOS errno when it names nothing, has gone or was replaced.
int dos_open_entry(const char* dos_path, int flags, std::string& host);
// Where a copy of the DOS file src goes when it is copied to the DOS path
// dest: into an existing directory under the source's host name; to an
// existing file (which the copy refuses); else to the name new_name_for
// gives. False when src names no file or dest's directory is not there.
bool dos_copy_target(const char* src, const char* dest, std::string& src_host, std::string& dest_host);
// DOS path of an existing host file on one of the drives; false when no
// drive holds it or its DOS form is too long.
bool dos_path_of_host(const std::string& host, std::string& dos);
// Host path of the current directory of the current drive.
std::string dos_host_cwd();

}  // namespace bp

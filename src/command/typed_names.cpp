#include "command/typed_names.h"

#include <sys/stat.h>

#include "host/drives/dos_drives.h"
#include "host/dos/dos_host.h"
#include "host/names/dos_names.h"
#include "host/text/cp866_text.h"
#include "host/files/file_copy.h"
#include "pc/dos.h"
#include "pc/dos_path.h"

namespace bp {

namespace {

std::string join(const std::string& dir, const std::string& name) {
    return dir + (!dir.empty() && dir.back() == '/' ? "" : "/") + name;
}

// The host directory the part of a word before its name refers to.
bool host_dir_of(const std::string& dir_part, std::string& host) {
    if (dir_part.empty()) {
        host = dos_host_cwd();
        return true;
    }
    std::string dos;
    if (!utf8_to_cp866(dir_part, dos) || dos.size() > 127) return false;
    // "SUB\" names SUB; "\" and "C:\" name a root and keep their backslash.
    bool root = dos.size() == 1 || (dos.size() == 3 && dos[1] == ':');
    if (!root && dos.size() > 1 && (dos.back() == '\\' || dos.back() == '/')) dos.pop_back();
    struct stat st;
    return dos_host_path(dos.c_str(), host) && ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}


}  // namespace

// The DOS personality's reading of the word: any case, an alias, a binding.
typed_name listed_entry(const std::string& word) {
    typed_name out;
    std::string dos;
    if (!utf8_to_cp866(word, dos) || dos.empty() || dos.size() > 127) return out;
    dosfs::resolved r;
    if (!dosfs::resolve(dos.c_str(), r)) return out;
    if (r.stale) {
        out.kind = typed_name::stale;
    } else if (r.found) {
        out.kind = typed_name::entry;
        out.host = r.host();
    }
    return out;
}

typed_name typed_alias(const std::string& word) {
    std::size_t cut = word.find_last_of("\\/:");
    std::string name = cut == std::string::npos ? word : word.substr(cut + 1), dir, name_866;
    if (name.find('~') == std::string::npos || !utf8_to_cp866(name, name_866)) return {};
    if (!host_dir_of(cut == std::string::npos ? "" : word.substr(0, cut + 1), dir) || host_entry_exists(join(dir, name)))
        return {};
    if (dosfs::host_of_alias(dir, dosfs::upper_866(name_866)).empty()) return {};
    return listed_entry(word);
}

bool has_dos_path(const std::string& word) { return word.find_first_of("\\/:") != std::string::npos; }

typed_name typed_entry(const std::string& word) {
    typed_name out;
    if (word.empty()) return out;
    std::string cwd = dos_host_cwd();
    // A host name may hold a backslash or a colon; as a whole it still means
    // itself. "." and ".." go the DOS way: nothing climbs above a root.
    if (word.find('/') == std::string::npos && !dot_name(word.c_str()) && host_entry_exists(join(cwd, word))) {
        out.kind = typed_name::entry;
        out.host = join(cwd, word);
        return out;
    }
    std::size_t cut = word.find_last_of("\\/:");
    if (cut != std::string::npos) {
        std::string name = word.substr(cut + 1), dir;
        if (!name.empty() && !dot_name(name.c_str()) && host_dir_of(word.substr(0, cut + 1), dir) &&
            host_entry_exists(join(dir, name))) {
            out.kind = typed_name::entry;
            out.host = join(dir, name);
            return out;
        }
    }
    return listed_entry(word);
}

}  // namespace bp

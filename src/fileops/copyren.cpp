#include "fileops/copyren.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/cp866.h"
#include "platform/dos.h"
#include "platform/process.h"
#include "shell/state.h"
#include "ui/edit_string.h"
#include "ui/window.h"

namespace bp {

namespace {

// A target is a destination directory (63) and a name (12); a command line
// adds "copy ", the name and a blank: 128 bytes hold either with room.
constexpr int path_size = 128;

void report(const char* text, const char* fs) {
    char name[path_size];
    std::snprintf(name, sizeof name, "%s%s", text, fs);
    prerr(name);
}

bool blank(const char* str) {
    for (; *str; ++str)
        if (*str != ' ') return false;
    return true;
}

// A directory is what can be made current; the drive's current directory is
// put back at once.
bool is_directory(const char* path) {
    char p[path_size], saved[64], back[path_size];
    std::snprintf(p, sizeof p, "%s", path);
    int len = static_cast<int>(std::strlen(p));
    bool root = len == 1 || (len == 3 && p[1] == ':');
    if (len > 1 && (p[len - 1] == '\\' || p[len - 1] == '/') && !root) p[len - 1] = '\0';
    int drive = p[0] && p[1] == ':' ? (p[0] & ~0x20) - 'A' : getdisk();
    if (getcurdir(drive + 1, saved) != 0) return false;
    if (chdir(p) != 0) return false;
    std::snprintf(back, sizeof back, "%c:\\%s", 'A' + drive, saved);
    chdir(back);
    return true;
}

bool file_size(const char* path, unsigned long long& size) {
    ffblk f;
    if (findfirst(path, &f, FA_HIDDEN | FA_SYSTEM) != 0) return false;
    size = ffblk_size(f);
    return true;
}

// The file an entry becomes: into a destination directory under its own
// name, otherwise the destination itself.
void destination_of(const char* str, const char* fs, char* dest) {
    int len = static_cast<int>(std::strlen(str));
    if (!is_directory(str)) {
        std::snprintf(dest, path_size, "%s", str);
        return;
    }
    bool ends = len > 0 && (str[len - 1] == '\\' || str[len - 1] == '/' || str[len - 1] == ':');
    std::snprintf(dest, path_size, "%s%s%s", str, ends ? "" : "\\", fs);
}

// The interpreter's messages show while it works; the shell's screen, key
// bar included, is put back afterwards, since no full redraw follows.
int run_copy(const char* line) {
    static texel_struct saved[screen_rows * screen_cols];
    text_info before;
    gettextinfo(&before);
    gettext(1, 1, 80, 25, saved);
    int status = system(line);
    puttext(1, 1, 80, 25, saved);
    window(before.winleft, before.wintop, before.winright, before.winbottom);
    textattr(before.attribute);
    gotoxy(before.curx, before.cury);
    return status;
}

// The copy steps, for a destination that does not exist yet. True when it
// now holds the whole of fs; otherwise nothing is left at the destination.
bool copy_steps(const char* fs, const char* dest) {
    // An empty destination is made first, so that a place the copy cannot
    // be written to is reported as such; it goes again before the copy, which
    // then puts its file in place by a rename that replaces nothing.
    FILE* f = fopen(dest, "wb");
    if (!f) {
        report("Ошибка при копировании файла "_866, fs);
        return false;
    }
    fclose(f);
    unlink(dest);
    char line[2 * path_size];
    std::snprintf(line, sizeof line, "copy %s %s", fs, dest);
    int status = run_copy(line);
    unsigned long long want = 0, got = 0;
    bool complete = status == 0 && file_size(fs, want) && file_size(dest, got) && want == got;
    if (!complete) {
        unlink(dest);  // ours: it did not exist before this entry
        report("Нельзя копировать файл "_866, fs);
    }
    return complete;
}

void treat_entry(int m, const char* fs, const char* str) {
    const char* refused = m == 1 ? "Нельзя переименовывать файл "_866 : "Нельзя копировать файл "_866;
    char dest[path_size];
    if (blank(str)) {
        report(refused, fs);
        return;
    }
    destination_of(str, fs, dest);
    // Nothing is ever overwritten, the entry itself included.
    if (access(dest, 0) == 0) {
        report(refused, fs);
        return;
    }
    if (m == 1) {
        if (rename(fs, dest) == 0) return;
        if (errno != ENOTSAM_DOS) {
            report(refused, fs);
            return;
        }
        // Another drive: the source goes only once its copy is complete.
        if (copy_steps(fs, dest)) unlink(fs);
        return;
    }
    copy_steps(fs, dest);
}

}  // namespace

void copyren(int m) {
    char str[64], name[64];
    std::strcpy(name, m == 0 ? "Copy " : "Rename ");
    std::strcpy(str, paths);
    if (num_ins == 0) {
        std::strcat(name, files[curfile].ff_name);
    } else {
        itoa(num_ins, name + std::strlen(name), 10);
        std::strcat(name, " files");
    }
    std::strcat(name, " to");
    if (edit_string(m == 0 ? " Copy file(s) " : " Rename file(s) ", name, str) == 0) {
        num_ins = 0;
        return;
    }
    if (num_ins == 0) {
        ins_file[0] = curfile;
        num_ins = 1;
    }
    for (int i = 0; i < num_ins; ++i) {
        const ffblk& entry = files[ins_file[i]];
        if (entry.ff_attrib & FA_DIREC) continue;
        treat_entry(m, entry.ff_name, str);
    }
    num_ins = 0;
}

}  // namespace bp

#include "fileops/mkdir_delete.h"

#include <cstdio>
#include <cstring>

#include "panel/refresh.h"
#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/texts.h"
#include "shell/state.h"
#include "ui/edit_string.h"
#include "ui/window.h"

namespace bp {

namespace {

constexpr int prompt_room = 66;  // window columns 6 to 71, inside the frame

void delete_entry(const ffblk& f) {
    if (f.ff_attrib & FA_DIREC) {
        if (rmdir(f.ff_name) != 0) prerr(tx(text::cannot_remove_directory));
    } else if (unlink(f.ff_name) != 0) {
        prerr(tx(text::cannot_delete_file));
    }
}

}  // namespace

void mkdirr() {
    char s[64] = "";
    // Room for the label and any current path; a path too long for the
    // dialog's row is shown shortened.
    char str[sizeof "Make directory in " + sizeof full_path];
    const char* label = "Make directory in ";
    char shown[64];
    shorten_path(full_path, prompt_room - static_cast<int>(std::strlen(label)), shown, sizeof shown);
    std::snprintf(str, sizeof str, "%s%s", label, shown);
    if (edit_string(" Make directory ", str, s) == 1 && mkdir(s) != 0)
        prerr(tx(text::cannot_make_directory));
    out_curdir();
}

void delete1() {
    out_str("Delete file(s)? (Y/N)");
    int ch;
    do ch = getch();
    while (ch != 'y' && ch != 'n' && ch != 0x1B);
    close_window();
    if (ch != 'y') return;
    if (num_ins == 0) {
        delete_entry(files[curfile]);
        return;
    }
    for (int i = 0; i < num_ins; ++i) delete_entry(files[ins_file[i]]);
}

}  // namespace bp

/*
 * Holds the shell's shared globals and the one function that gives the variable ones their start
 * values; the key labels and the path separator stay constant.
 */
#include "shell/state.h"

#include <cstring>

namespace bp {

ffblk* files;
int numfile;
int curfile;
int first_file;
int last_file;
int mode;
int num_ins;
int ins_file[max_marks];
char paths[64];
// The trailing blanks place the next key's number (row 25 layout).
const char* const strhelp[10] = {"Help   ", "Copy   ", "Renmov ", "Mkdir  ", "Delete ",
                                 "Edit   ", "Pathmem", "Memory   ", "Fl/Brf", "Quit  "};
const char s[3] = {':', '\\', '\0'};
int curdisk;
char dirr[64];
char full_path[64];
int pos;
bool show_hidden;

void init_shell_state() {
    // Nothing is freed here: a listing that files still points to must be released first.
    files = nullptr;
    numfile = curfile = first_file = last_file = 0;
    mode = 1;
    num_ins = 0;
    std::memset(ins_file, 0, sizeof ins_file);
    paths[0] = dirr[0] = full_path[0] = '\0';
    curdisk = 0;
    pos = 0;
    show_hidden = false;
}

}  // namespace bp

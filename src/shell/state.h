// The shell state: the globals through which every part of the shell shares
// the listing, the cursor, the visible range, the view, the marks, the
// current drive and path, the story path and the command-line column.
#pragma once
#include "pc/dos.h"
#include "pc/video.h"

namespace bp {

constexpr int max_marks = 50;
constexpr int page_full = 19;   // entries in the full view
constexpr int page_brief = 57;  // entries in the brief view: 3 columns of 19

extern ffblk* files;     // entries of the current directory, "." left out
extern int numfile;      // number of entries in files
extern int curfile;      // index of the cursor entry
extern int first_file;   // first visible entry
extern int last_file;    // last visible entry
extern int mode;         // 1 = full view; anything else = brief view
extern int num_ins;      // number of marked entries
extern int ins_file[max_marks];  // marked entries, strictly ascending
extern char paths[64];   // the story path (F7)
extern const char* const strhelp[10];  // key-bar labels of F1..F10
extern const char s[3];  // ":\" put after the drive letter
extern int curdisk;      // current drive as the refresh read it, 0 = A
extern char dirr[64];    // current directory without drive and leading backslash
extern char full_path[64];  // drive letter, ":\", dirr
extern int pos;          // column of the command-line cursor on row 24
extern bool show_hidden; // hidden entries are listed (Alt-.)

// Gives every global its initial value, as at program start.
void init_shell_state();

}  // namespace bp

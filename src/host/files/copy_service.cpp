// copy_file and move_file on the host: the project's own interpreter runs
// COPY or MOVE, which never replace a file and leave nothing behind when
// they fail; its exit status says which failure it was. It is always the
// interpreter shipped beside the shell, never the one COMSPEC names, whose
// COPY may replace files, or be no COPY at all.
#include <cstdio>
#include <cstring>

#include "host/child/process_calls.h"
#include "host/files/copy_statuses.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/process.h"

namespace bp {

namespace {

// The interpreter may write its messages on the screen; the shell's
// screen, key bar included, is put back afterwards, since no full redraw
// follows a copy.
int run_keeping_screen(const char* line) {
    static texel_struct saved[screen_rows * screen_cols];
    text_info before;
    gettextinfo(&before);
    gettext(1, 1, 80, 25, saved);
    int status = system_own(line);
    puttext(1, 1, 80, 25, saved);
    window(before.winleft, before.wintop, before.winright, before.winbottom);
    textattr(before.attribute);
    gotoxy(before.curx, before.cury);
    return status;
}

copy_result run_interpreter(const char* verb, const char* src, const char* dest) {
    if (!system_own(nullptr)) return copy_no_interpreter;
    // A quote cannot be put inside the interpreter's word, and DOS takes
    // none in a name; a blank stays inside one word by the quotes.
    if (std::strchr(dest, '"')) return copy_not_made;
    char line[256];
    bool quote = std::strchr(dest, ' ') != nullptr;
    std::snprintf(line, sizeof line, quote ? "%s %s \"%s\"" : "%s %s %s", verb, src, dest);
    switch (run_keeping_screen(line)) {
    case command::copy_status_done: return copy_done;
    case command::copy_status_not_made: return copy_not_made;
    default: return copy_failed;
    }
}

}  // namespace

copy_result copy_file(const char* src, const char* dest) { return run_interpreter("copy", src, dest); }
copy_result move_file(const char* src, const char* dest) { return run_interpreter("move", src, dest); }

}  // namespace bp

/*
 * Movement keys change curfile without checking it, and post_key_step then clamps it to the
 * listing and shifts the visible range to include it. L.flag decides whether the whole range is
 * redrawn or just the entry the cursor left.
 */
#include "shell/movement.h"

#include "panel/panel.h"
#include "panel/refresh.h"
#include "pc/attributes.h"
#include "pc/console.h"
#include "shell/state.h"

namespace bp {

// Movement only changes curfile; the post-key step brings it back in range.
void key_home(loop_locals&) { curfile = 0; }
void key_up(loop_locals&) { --curfile; }
void key_left(loop_locals&) { curfile -= 19; }
void key_right(loop_locals&) { curfile += 19; }
void key_end(loop_locals&) { curfile = numfile - 1; }
void key_down(loop_locals&) { ++curfile; }
void key_pgup(loop_locals&) { curfile -= mode == 1 ? page_full : page_brief; }
void key_pgdn(loop_locals&) { curfile += mode == 1 ? page_full : page_brief; }

void key_view(loop_locals& L) {
    mode = mode == 1 ? 0 : 1;
    put_win(mode);
    put_title();
    // The full view starts with the brief-view column that held the cursor.
    if (mode == 1) first_file += ((curfile - first_file) / 19) * 19;
    // With first_file 10 and curfile 50, 40 / 19 gives 2 columns, so the full view starts at 48.
    last_file = sel_num_file(first_file, mode, numfile);
    L.flag = true;
}

namespace {

void redraw_panel() {
    putdir(first_file, last_file, mode);
    // Marks ascend, so the loop can stop at the first one past the range.
    for (int k = 0; k < num_ins && ins_file[k] <= last_file; ++k)
        if (ins_file[k] >= first_file) pr_cur_str(attr::marked, first_file, ins_file[k]);
}

void redraw_previous(int m) {
    for (int k = 0; k < num_ins && ins_file[k] <= m; ++k)
        if (ins_file[k] == m) {
            pr_cur_str(attr::marked, first_file, m);
            return;
        }
    pr_cur_str(attr::panel, first_file, m);
}

}  // namespace

void post_key_step(loop_locals& L) {
    if (numfile == 0) {  // no entry to keep the cursor on
        curfile = 0;
        return;
    }
    // Clamping comes first, since the range tests below would otherwise scroll to an entry that
    // does not exist.
    if (curfile < 0) curfile = 0;
    else if (curfile > numfile - 1) curfile = numfile - 1;
    if (curfile < first_file) {
        first_file = curfile;
        last_file = sel_num_file(first_file, mode, numfile);
        L.flag = true;
    }
    if (curfile > last_file) {
        // Scrolls by the overshoot: range 0 to 18 with cursor 20 becomes 2 to 20.
        first_file += curfile - last_file;
        last_file = curfile;
        L.flag = true;
    }
    if (L.flag) redraw_panel();
    else redraw_previous(L.m);
}

}  // namespace bp

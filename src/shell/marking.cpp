/*
 * Toggles the mark on the cursor entry, keeping ins_file in ascending order without duplicates,
 * then moves the cursor down one.
 */
#include "shell/marking.h"

#include "panel/panel.h"
#include "pc/attributes.h"
#include "pc/console.h"
#include "shell/movement.h"
#include "shell/state.h"

namespace bp {

void key_insert(loop_locals& L) {
    if (numfile == 0) return;
    L.fl = false;
    for (L.i = 0; L.i < num_ins; ++L.i) {
        if (ins_file[L.i] == curfile) {
            --num_ins;
            for (int k = L.i; k < num_ins; ++k) ins_file[k] = ins_file[k + 1];
            L.fl = true;
            break;
        }
        // The first larger index is the insertion point: with marks 2, 5, 9 and cursor 6, the 9
        // moves up and 6 takes its slot.
        if (ins_file[L.i] > curfile) {
            if (num_ins == max_marks) {
                putch(7);  // the list is full: refuse with a beep
            } else {
                for (int k = num_ins; k > L.i; --k) ins_file[k] = ins_file[k - 1];
                ins_file[L.i] = curfile;
                ++num_ins;
                pr_cur_str(attr::marked, first_file, curfile);
            }
            L.fl = true;
            break;
        }
    }
    // No mark is at or past the cursor, so appending keeps the order.
    if (!L.fl) {
        if (num_ins == max_marks) putch(7);
        else ins_file[num_ins++] = curfile;
    }
    key_down(L);
}

}  // namespace bp

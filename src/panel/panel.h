// The panel: the frame of the current view, the entries of the visible range
// and single name cells (the cursor bar, marked names).
#pragma once

namespace bp {

void put_win(int mode);
int sel_num_file(int first_file, int mode, int numfile);
void putdir(int first_file, int last_file, int mode);
void pr_cur_str(int attr, int first_file, int file);

// The size column: 9 characters, in a shorter unit where bytes do not fit.
void format_size(unsigned long long size, char out[10]);

}  // namespace bp

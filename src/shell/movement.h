// Cursor movement, the view switch and the post-key step that keeps the
// cursor in the listing and the visible range around it.
#pragma once
#include "shell/loop_locals.h"

namespace bp {

void key_home(loop_locals& L);
void key_up(loop_locals& L);
void key_left(loop_locals& L);
void key_right(loop_locals& L);
void key_end(loop_locals& L);
void key_down(loop_locals& L);
void key_pgup(loop_locals& L);  // a page of the current view
void key_pgdn(loop_locals& L);
void key_view(loop_locals& L);  // F9
void post_key_step(loop_locals& L);

}  // namespace bp

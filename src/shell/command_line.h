// The command line on row 24 and the user-screen mode.
#pragma once
#include "shell/loop_locals.h"

namespace bp {

void key_typing(loop_locals& L);      // every key without a row of its own
void key_esc(loop_locals& L);
void key_ctrl_enter(loop_locals& L);
void key_enter(loop_locals& L);
void key_ctrl_o(loop_locals& L);      // the user-screen mode

// Row 24: the prompt and the command text, or their end when longer than
// the row; sets pos after the text.
void show_command_line(const loop_locals& L);
// A line of the shell's own on the user screen, below the command line,
// as a command's output would stand.
void say_on_user_screen(const char* text);
// Where the cursor stands on row 24: pos, or column 80 when the text is longer.
int command_column();

}  // namespace bp

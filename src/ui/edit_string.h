// The line-edit dialog: a title, a prompt, one line of text to edit and two
// buttons, confirm (labelled with the title) and cancel.
#pragma once

namespace bp {

// edstr holds the proposed text on entry and the edited text on return
// (at least 61 bytes). Returns 1 for Enter on the confirm button, 0 for
// Enter on the cancel button or Esc.
int edit_string(const char* header, const char* str, char* edstr);

}  // namespace bp

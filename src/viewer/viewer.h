// The file viewer: a file of the listing shown read-only on the whole
// screen, as text or in hex, moved through with the cursor keys and
// searched; the screen as it was when it ends.
#pragma once

namespace bp {

// Shows the file (a DOS name of the current directory) until Esc or F10;
// a file that cannot be read gets the error box instead.
void view_file(const char* name);

}  // namespace bp

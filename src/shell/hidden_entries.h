// Hidden entries on request: Alt-. switches between leaving them out of the
// listing and showing them, the cursor and the marks kept on their entries.
#pragma once
#include "shell/loop_locals.h"

namespace bp {

// The attribute the listing's directory search asks for: directories and
// system entries, and the hidden ones while they are shown. Tells the
// machine whether new names may then begin with a dot.
int listing_attrib();

void key_hidden(loop_locals& L);

}  // namespace bp

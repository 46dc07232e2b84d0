// F1: a window that lists the keys and what they do.
#pragma once

namespace bp {

// Shows the keys until any key is pressed (that key does nothing else),
// then puts the screen back as it was.
void help();

}  // namespace bp

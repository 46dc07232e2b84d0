// Searching the viewed file forward for a typed text, in either case.
#pragma once

namespace bp {

// Asks for the text (the last one proposed) and finds it from the first
// byte shown on; false when nothing was asked or found.
bool search_asked();
// Finds the text again after the last match (asks when none was typed).
bool search_next();
// A file newly opened: no text searched for yet.
void search_forget();

}  // namespace bp

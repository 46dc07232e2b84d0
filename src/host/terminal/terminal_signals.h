// The signals of the terminal's owner: a resize or a return from a stop is
// told through a pipe the view polls; a stop lends the terminal back to its
// owner and a continue takes it again; a signal that ends the process gives
// the terminal back first, then takes its default action.
#pragma once

namespace bp {

class terminal_view;

// The resize pipe, both ends closed on exec; false when there is none.
bool open_resize_pipe();
void close_resize_pipe();

// Readable after a resize or a continue; drain_resizes empties it and says
// whether anything was there.
int resize_fd();
bool drain_resizes();

// The handlers, acting on view; installed before curses starts, so that it
// keeps out of these signals (its own handlers would end the process with
// status 1, and write to the pipe instead of the terminal). Restoring
// puts back what was there before, if view is the one they act on.
void install_terminal_signals(terminal_view* view);
void restore_terminal_signals(terminal_view* view);

}  // namespace bp

// The pop-up window: a cleared rectangle with a double frame and a shadow,
// opened over the screen and closed without a trace. One window at a time:
// its saved state lives in the globals below.
#pragma once
#include "pc/console.h"
#include "pc/video.h"

namespace bp {

extern text_info ti;       // console state taken when the window opened
extern texel_struct* sbm;  // saved cells of the window and its shadow; null if none
extern int msx, msy;       // top-left of the saved rectangle, screen, 1-based
extern int mex, mey;       // bottom-right: window's right + 2, bottom + 1

// Opens the window (sx, sy)-(ex, ey), screen coordinates, in attr; the
// console window is then the pop-up window with the cursor at (1, 1).
void make_window(int sx, int sy, int ex, int ey, unsigned char attr);
// Puts the saved cells back and the console state as it was.
void close_window();
// Drops the saved cells without putting them back (the screen is about to be
// redrawn anyway); the console stays in the pop-up window.
void release_window();

// The error box: shows the message and waits for any key.
void prerr(const char* strerr);
// The error box of a message followed by a name.
void prerr_about(const char* why, const char* name);
// The message window: shows one line and stays open; the caller closes it.
void out_str(const char* str);

}  // namespace bp

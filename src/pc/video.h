// The colour text video buffer: 25 rows of 80 cells at B800:0000, the single
// truth of what is on the screen. Console output and direct writes land here;
// the terminal view only shows it.
#pragma once
#include <cstdint>

namespace bp {

constexpr int screen_rows = 25;
constexpr int screen_cols = 80;

struct texel_struct {
    unsigned char ch;    // character, code page 866
    unsigned char attr;  // background << 4 | foreground
    bool operator==(const texel_struct&) const = default;
};
static_assert(sizeof(texel_struct) == 2);

typedef texel_struct screen_array[screen_rows][screen_cols];

// Points at B800:0000 of emulated memory; cell [y][x], both 0-based.
extern screen_array* screen_ptr;

// Blank screen in light grey on black, as a PC starts.
void video_reset();

}  // namespace bp

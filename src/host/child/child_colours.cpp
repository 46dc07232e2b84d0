/*
 * Turns an emulator colour into one of the 16 PC colours: the default is settled first, then the
 * low indexes by reordering, and whatever is left by its distance in RGB.
 */
#include "host/child/child_colours.h"

#include "host/terminal/colours.h"

namespace bp {

namespace {

// The PC's 16 colours as RGB.
struct rgb_value {
    int r, g, b;
};
constexpr rgb_value pc_palette[16] = {
    {0, 0, 0},      {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},    {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
    {85, 85, 85},   {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},  {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
};

}  // namespace

int nearest_pc_colour(int r, int g, int b) {
    int best = 0;
    long best_d = -1;
    for (int i = 0; i < 16; ++i) {
        long dr = r - pc_palette[i].r, dg = g - pc_palette[i].g, db = b - pc_palette[i].b;
        long d = dr * dr + dg * dg + db * db;
        // The strict comparison leaves a tie with the lower number; -1 means nothing measured yet.
        // Grey 128,128,128 lies 5292 from colour 7 and 5547 from colour 8, so it becomes 7.
        if (best_d < 0 || d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return best;
}

int pc_colour(const VTermState* state, VTermColor c, int default_colour) {
    if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return default_colour;
    if (VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx < 16)
        return terminal_colour(c.indexed.idx & 15);  // the swap is its own inverse
    // Converts in place, but c is this function's own copy.
    vterm_state_convert_color_to_rgb(state, &c);
    return nearest_pc_colour(c.rgb.red, c.rgb.green, c.rgb.blue);
}

}  // namespace bp

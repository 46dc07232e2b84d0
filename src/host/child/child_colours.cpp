/*
 * Turns an emulator colour into one of the PC's 16. An indexed colour is looked up in a table
 * built on first use, whose upper 240 entries come from expanding the index to RGB and searching
 * the palette. A direct colour goes through the same search on every call, converting all 16
 * palette entries to L*a*b* each time.
 */
#include "host/child/child_colours.h"

#include <array>
#include <cmath>

#include "host/terminal/colours.h"

namespace bp {

namespace {

// The PC's 16 colours as RGB.
constexpr rgb_value pc_palette[16] = {
    {0, 0, 0},      {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},    {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
    {85, 85, 85},   {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},  {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
};

constexpr int cube_steps[6] = {0, 95, 135, 175, 215, 255};

struct lab_value {
    double l, a, b;
};

// sRGB (D65) to CIE L*a*b*.
lab_value lab_of(rgb_value c) {
    auto linear = [](int v) {
        double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    double r = linear(c.r), g = linear(c.g), b = linear(c.b);
    // Each sum is divided by the white point, so greys come out with a and b near 0.
    double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    // The straight piece meets the cube root at 216/24389, where both give 6/29.
    auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// The CIE 1976 difference, squared: the distance in L*a*b*, a space made
// so that equal distances look equally different.
double difference(lab_value p, lab_value q) {
    double l = p.l - q.l, a = p.a - q.a, b = p.b - q.b;
    return l * l + a * a + b * b;
}

// The 240 of the 256 beyond the first 16, worked out once.
const std::array<unsigned char, 256>& indexed_table() {
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int i = 0; i < 16; ++i) t[i] = static_cast<unsigned char>(terminal_colour(i));  // its own inverse
        for (int i = 16; i < 256; ++i) {
            rgb_value c = xterm_colour(i);
            t[i] = static_cast<unsigned char>(nearest_pc_colour(c.r, c.g, c.b));
        }
        return t;
    }();
    return table;
}

}  // namespace

// The index must be at least 16, or the cube subscripts go negative. 208 gives i = 192, steps 5,
// 2, 0, so {255, 135, 0}; 232 gives grey 8 and 255 grey 238.
rgb_value xterm_colour(int index) {
    if (index >= 232) {
        int v = 8 + 10 * (index - 232);
        return {v, v, v};
    }
    int i = index - 16;
    return {cube_steps[i / 36], cube_steps[i / 6 % 6], cube_steps[i % 6]};
}

int nearest_pc_colour(int r, int g, int b) {
    lab_value want = lab_of({r, g, b});
    int best = 0;
    double best_d = -1;
    for (int i = 0; i < 16; ++i) {
        double d = difference(want, lab_of(pc_palette[i]));
        // Strictly less, so on a tie the lower colour number stays.
        if (best_d < 0 || d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return best;
}

// Default colours must be sorted out first, as update_pen does.
int pc_colour(VTermColor c) {
    if (VTERM_COLOR_IS_INDEXED(&c)) return indexed_table()[c.indexed.idx];
    return nearest_pc_colour(c.rgb.red, c.rgb.green, c.rgb.blue);
}

}  // namespace bp

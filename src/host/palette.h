// How a PC text cell looks on a terminal: the attribute byte as terminal
// colours, the code page 866 byte as a glyph a terminal can show.
#pragma once
#include <cstddef>
#include <vector>

#include "pc/video.h"

namespace bp {

// Terminal (ANSI/curses) colour number of a PC colour 0..15: the PC counts
// blue-green-red, terminals red-green-blue; bright colours are 8..15.
int terminal_colour(int pc_colour);

// Colours and brightness for one attribute on a terminal with this many
// colours. Only 8 backgrounds: the attribute's top bit (blink) is dropped.
// Below 16 colours a bright foreground is its dark colour in bold.
struct cell_style {
    int fg = 7, bg = 0;
    bool bold = false;
    bool reverse = false;  // terminals without colour: a coloured background
};
cell_style style_for(unsigned char attr, int colours);

// What a byte shows as where the terminal cannot show Unicode: an ASCII
// stand-in, or (acs) the terminal's line-drawing character named by its
// VT100 letter ('q' a line, 'l' a corner, ...). Double lines become single.
struct narrow_glyph {
    char ch;
    bool acs;
};
narrow_glyph narrow_glyph_for(unsigned char b);
// The ASCII look of a line-drawing letter, for output without ACS.
char acs_ascii(char acs_letter);

// A run of cells of one row that differ between two screens; to is one past.
struct cell_run {
    int row, from, to;
    bool operator==(const cell_run&) const = default;
};
std::vector<cell_run> changed_runs(const screen_array& shown, const screen_array& now);

// Writes terminal bytes into a fixed buffer, flushing to a descriptor, so
// the signal handlers can repaint without the heap.
class raw_writer {
public:
    explicit raw_writer(int fd) : fd_(fd) {}
    ~raw_writer() { flush(); }
    void put(const char* s, std::size_t n);
    void put(const char* s);
    void put_number(int v);
    void flush();
    unsigned long long written() const { return written_; }

private:
    int fd_;
    std::size_t used_ = 0;
    unsigned long long written_ = 0;
    char buf_[4096];
};

// Repaints the whole screen with plain SGR sequences: used when the program
// ends, so the terminal keeps the last screen whatever the curses library
// did on its way out. Clips to the terminal's size; leaves the cursor at
// (cur_col, cur_row), 0-based.
void paint_screen(raw_writer& out, const screen_array& screen, int colours, bool utf8,
                  int term_rows, int term_cols, int cur_col, int cur_row);

}  // namespace bp

// Lines of the viewed file, found around a place without reading the file
// from its start: a line ends after its line feed, and a line longer than
// line_cap bytes is taken in pieces of that length, so that no step looks
// further than that.
#pragma once

namespace bp {

constexpr long line_cap = 4096;

// Start of the line after the one that starts at s (view_size at the end).
long next_line(long s);
// Start of the line before the one that starts at t > 0.
long prev_line(long t);
// Start of the line that holds pos; pos itself where no line feed stands
// within line_cap bytes before it.
long line_of(long pos);

}  // namespace bp

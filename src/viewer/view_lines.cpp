#include "viewer/view_lines.h"

#include "viewer/view_file.h"

namespace bp {

namespace {

// The last line feed in [from, to), or -1.
long last_feed(long from, long to) {
    for (long q = to - 1; q >= from; --q)
        if (view_byte(q) == '\n') return q;
    return -1;
}

}  // namespace

// A piece of line_cap bytes takes the line feed right after it, as
// prev_line counts it: both find the same lines from either side.
long next_line(long s) {
    long piece = s + line_cap < view_size ? s + line_cap : view_size;
    long end = piece < view_size ? piece + 1 : piece;
    while (s < end) {
        int avail;
        const unsigned char* p = view_span(s, &avail);
        if (!p) return view_size;  // what cannot be read ends the file
        for (int k = 0; k < avail && s < end; ++k, ++s)
            if (p[k] == '\n') return s + 1;
    }
    return piece;
}

long prev_line(long t) {
    long end = view_byte(t - 1) == '\n' ? t - 1 : t;  // the line's own feed is no end of the one before
    long from = end - line_cap > 0 ? end - line_cap : 0;
    long q = last_feed(from, end);
    if (q >= 0) return q + 1;
    return from;
}

long line_of(long pos) {
    long from = pos - line_cap > 0 ? pos - line_cap : 0;
    long q = last_feed(from, pos);
    if (q >= 0) return q + 1;
    return from == 0 ? 0 : pos;
}

}  // namespace bp

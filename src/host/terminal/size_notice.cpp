/*
 * Cuts the notice greedily into lines, working on code page 866 bytes, and converts each finished
 * line for the terminal. Text beyond the last row is dropped.
 */
#include "host/terminal/size_notice.h"

#include "host/text/cp866_text.h"
#include "host/terminal/narrow_glyphs.h"

namespace bp {

namespace {

// Code page 866 is one column a byte, so lines are cut by bytes before the
// text is given its terminal form.
std::string shown(const std::string& cp866, bool utf8) {
    if (utf8) return cp866_to_utf8(cp866);
    std::string out;
    for (unsigned char b : cp866) {
        narrow_glyph g = narrow_glyph_for(b);
        out += g.acs ? acs_ascii(g.ch) : g.ch;
    }
    return out;
}

}  // namespace

std::vector<std::string> notice_lines(const std::string& cp866, int cols, int rows, bool utf8) {
    std::vector<std::string> lines;
    // Without a column no line could advance through the text, so the loop below needs a width of
    // at least 1.
    if (cols <= 0 || rows <= 0) return lines;
    auto width = static_cast<std::size_t>(cols);
    std::size_t at = 0;
    while (at < cp866.size() && lines.size() < static_cast<std::size_t>(rows)) {
        while (at < cp866.size() && cp866[at] == ' ') ++at;
        if (at == cp866.size()) break;
        std::size_t end = at + width;
        if (end >= cp866.size()) {
            end = cp866.size();
        } else if (cp866[end] != ' ') {
            // A blank at or before at is no use, since the line would be empty; the word is then
            // cut at the width. "ab cd" in 4 columns breaks at blank 2, giving "ab" and "cd".
            std::size_t blank = cp866.rfind(' ', end);
            if (blank != std::string::npos && blank > at) end = blank;
        }
        std::size_t last = end;
        while (last > at && cp866[last - 1] == ' ') --last;
        lines.push_back(shown(cp866.substr(at, last - at), utf8));
        at = end;
    }
    return lines;
}

}  // namespace bp

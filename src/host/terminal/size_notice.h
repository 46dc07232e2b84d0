// The notice a terminal too small for the shell shows in its place: the
// text broken into lines that fit the terminal, in what it can show.
#pragma once
#include <string>
#include <vector>

namespace bp {

// The smallest terminal the shell is drawn in: at 24 rows the key bar is
// left out.
constexpr int least_rows = 24, least_cols = 80;

// The code page 866 text in lines of at most cols columns, broken at
// blanks (a word longer than a line is cut), at most rows of them; as
// UTF-8, or in ASCII stand-ins where the terminal's character set is not
// UTF-8.
std::vector<std::string> notice_lines(const std::string& cp866, int cols, int rows, bool utf8);

}  // namespace bp

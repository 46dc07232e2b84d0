#include "host/programs/entry_words.h"

#include <sstream>

namespace bp {

namespace {

// A span of the line after the last one; glued to typed text or inside
// typed quotes, it is still the entry's name, which the interpreter keeps
// one word of its own.
bool in_line(const word_span& w, std::size_t after_last, const std::string& line) {
    return w.len != 0 && w.start >= after_last && w.start <= line.size() && w.len <= line.size() - w.start;
}

}  // namespace

std::string entry_words_text(const std::vector<word_span>& words) {
    std::string out;
    for (const word_span& w : words) {
        if (!out.empty()) out += ' ';
        out += std::to_string(w.start);
        out += '+';
        out += std::to_string(w.len);
    }
    return out;
}

std::vector<word_span> entry_words_of(const std::string& text, const std::string& line) {
    std::vector<word_span> out;
    std::istringstream in(text);
    std::size_t after_last = 0;
    for (std::string item; in >> item;) {
        word_span w;
        char plus = 0;
        std::istringstream one(item);
        if (!(one >> w.start >> plus >> w.len) || plus != '+' || one.peek() != EOF ||
            !in_line(w, after_last, line))
            return {};
        out.push_back(w);
        after_last = w.start + w.len;
    }
    return out;
}

}  // namespace bp

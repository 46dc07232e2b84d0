// The words of a command line that the shell put there itself for listed
// entries (Ctrl-Enter), handed to the interpreter beside the line in the
// environment: byte ranges of the line's UTF-8 text, "start+length" each,
// blank-separated.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace bp {

constexpr const char entry_words_variable[] = "BLUEPANEL_ENTRY_WORDS";

struct word_span {
    std::size_t start = 0, len = 0;
};

std::string entry_words_text(const std::vector<word_span>& words);

// The spans the text gives, in ascending order, none overlapping, each
// within line; a text that is not one this program writes gives none.
std::vector<word_span> entry_words_of(const std::string& text, const std::string& line);

}  // namespace bp

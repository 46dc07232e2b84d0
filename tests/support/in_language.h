// Shows the texts in one language for as long as it lives, then Russian
// again, the language every other test expects.
#pragma once
#include "pc/language.h"

namespace bp::test {

class in_language {
public:
    explicit in_language(language l) { ui_language = l; }
    ~in_language() { ui_language = language::russian; }
    in_language(const in_language&) = delete;
    in_language& operator=(const in_language&) = delete;
};

}  // namespace bp::test

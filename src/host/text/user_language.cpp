/*
 * Hands the four locale variables to choose_language, LANGUAGE first; an unset one arrives as
 * null.
 */
#include "host/text/user_language.h"

#include <cstdlib>

#include "pc/language.h"

namespace bp {

void choose_language_from_environment() {
    ui_language = choose_language(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                                  std::getenv("LANG"));
}

}  // namespace bp

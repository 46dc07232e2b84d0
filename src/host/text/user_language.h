// The language of the texts, from the process's environment.
#pragma once

namespace bp {

// Sets ui_language from LANGUAGE, LC_ALL, LC_MESSAGES and LANG.
void choose_language_from_environment();

}  // namespace bp

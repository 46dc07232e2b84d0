// The language of the texts the shell and the interpreter show: Russian,
// the shell's own, unless the user's locale asks for English.
#pragma once

namespace bp {

enum class language : unsigned char { russian, english };

// The choice gettext makes for messages: the locale is the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty; in the C (or POSIX)
// locale the texts stay untranslated, Russian. Otherwise the colon list
// LANGUAGE, when not empty, names the languages in order of preference, else
// the locale names one; the first English (en, en_GB.UTF-8, ...) or Russian
// entry decides, and an entry naming neither is passed over. Null means unset.
language choose_language(const char* language_list, const char* lc_all, const char* lc_messages,
                         const char* lang);

// The language every text is looked up in; Russian until set.
extern language ui_language;

}  // namespace bp

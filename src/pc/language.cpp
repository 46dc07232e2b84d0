#include "pc/language.h"

namespace bp {

language ui_language = language::russian;

namespace {

bool set(const char* v) { return v && *v; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The language code of a locale name runs to its territory, code set or
// modifier: "en" of "en_GB.UTF-8@euro". Letter case is not held against
// the user (DOS users set their variables as they like).
bool names_language(const char* entry, const char* end, const char* code) {
    const char* p = entry;
    for (; *code; ++p, ++code)
        if (p == end || lower(*p) != *code) return false;
    return p == end || *p == '_' || *p == '.' || *p == '@';
}

bool same(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

// "C", "POSIX" and the code set variants of C such as "C.UTF-8".
bool c_locale(const char* locale) {
    return same(locale, "POSIX") || (locale[0] == 'C' && (locale[1] == '\0' || locale[1] == '.'));
}

}  // namespace

language choose_language(const char* language_list, const char* lc_all, const char* lc_messages,
                         const char* lang) {
    const char* locale = set(lc_all) ? lc_all : set(lc_messages) ? lc_messages : set(lang) ? lang : "C";
    if (c_locale(locale)) return language::russian;
    const char* list = set(language_list) ? language_list : locale;
    for (const char* entry = list;;) {
        const char* end = entry;
        while (*end && *end != ':') ++end;
        if (names_language(entry, end, "en")) return language::english;
        if (names_language(entry, end, "ru")) return language::russian;
        if (!*end) return language::russian;
        entry = end + 1;
    }
}

}  // namespace bp

/*
 * Finds variables in the DOS environment, a run of zero-ended strings closed by an empty one,
 * reading byte by byte through peekb. The language choice makes four such lookups and stores its
 * result in ui_language.
 */
#include "dos/environment.h"

#include "dos/real.h"
#include "pc/language.h"
#include "pc/memory.h"

namespace bp {

namespace {

// Bounds a block with no closing empty string: at gets to 8000h at most, so it cannot wrap.
constexpr std::uint16_t environment_end = 0x7FFF;

// Whether the string at at begins with name and '='.
bool names(std::uint16_t env, std::uint16_t at, const char* name) {
    std::uint16_t k = 0;
    for (; name[k]; ++k)
        if (peekb(env, static_cast<std::uint16_t>(at + k)) != static_cast<unsigned char>(name[k])) return false;
    // Requiring '=' here keeps LANG from matching LANGUAGE=.
    return peekb(env, static_cast<std::uint16_t>(at + k)) == '=';
}

}  // namespace

bool environment_value(const char* name, char* out, std::size_t size) {
    std::uint16_t env = peek(real::image_segment(), 0x2C);
    std::uint16_t name_len = 0;
    while (name[name_len]) ++name_len;
    std::size_t n = 0;
    for (std::uint16_t at = 0; peekb(env, at) != 0 && at < environment_end;) {
        std::uint16_t end = at;
        while (peekb(env, end) != 0 && end < environment_end) ++end;
        if (names(env, at, name)) {
            // For LANG=de at 0, the value runs from 5 up to end 7; size 2 leaves room for "d" and
            // the zero.
            for (std::uint16_t p = static_cast<std::uint16_t>(at + name_len + 1); p < end && n + 1 < size; ++p)
                out[n++] = static_cast<char>(peekb(env, p));
            break;
        }
        at = static_cast<std::uint16_t>(end + 1);
    }
    // Written even when nothing matched, so size must be at least 1.
    out[n] = 0;
    return n > 0;
}

void choose_language_from_environment() {
    char list[64], all[32], messages[32], lang[32];
    environment_value("LANGUAGE", list, sizeof list);
    environment_value("LC_ALL", all, sizeof all);
    environment_value("LC_MESSAGES", messages, sizeof messages);
    environment_value("LANG", lang, sizeof lang);
    ui_language = choose_language(list, all, messages, lang);
}

}  // namespace bp

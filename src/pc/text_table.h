// A language's table of texts, built from entries that each name their
// text, so that a table out of order or short of a text does not build.
#pragma once
#include <array>
#include <cstddef>

#include "pc/language.h"

namespace bp {

// Never defined, and not constexpr: a table that calls it cannot be built.
void text_table_out_of_order_or_short();

template <class Id>
struct text_entry {
    Id id;
    const char* s;
};

// Only the pointers are kept in the program, in the order of Id.
template <class Id, std::size_t Count, std::size_t N>
constexpr std::array<const char*, Count> text_table(const text_entry<Id> (&table)[N]) {
    std::array<const char*, Count> out{};
    if (N != Count) text_table_out_of_order_or_short();
    for (std::size_t i = 0; i < N; ++i) {
        if (static_cast<std::size_t>(table[i].id) != i) text_table_out_of_order_or_short();
        out[i] = table[i].s;
    }
    return out;
}

// The text id of the tables, in the current language (ui_language).
template <class Id, std::size_t Count>
const char* in_language(const std::array<const char*, Count>& russian, const std::array<const char*, Count>& english,
                        Id id) {
    return (ui_language == language::english ? english : russian)[static_cast<std::size_t>(id)];
}

}  // namespace bp

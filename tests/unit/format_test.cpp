/*
 * Checks format_text against a table of expected strings, covering integer width, padding,
 * precision, null strings and missing arguments; the calls run while the table is built, and one
 * loop then compares the results.
 */
#include <gtest/gtest.h>

#include "pc/format.h"

namespace bp {
namespace {


// Every conversion the shell uses, with the values it passes.
TEST(Format, ConversionsTheShellUses) {
    struct row { std::string got, want; };
    // Typed as const char* because a bare nullptr in the braces would have type std::nullptr_t
    // instead.
    const char* nul = nullptr;
    // %u is 16 bits wide, so -1 gives 65535, while %lu keeps 1234567890123 whole. A width pads but
    // never cuts; precision cuts, so %.30Fs keeps 30 characters. A missing argument prints (null)
    // for %s and nothing for %u.
    std::vector<row> rows = {
        {format_text("%u", {7}), "7"},
        {format_text("%u", {-1}), "65535"},
        {format_text("%lu", {4294967295ul}), "4294967295"},
        {format_text("%lu", {1234567890123ull}), "1234567890123"},
        {format_text("%s", {"abc"}), "abc"},
        {format_text("%s", {nul}), "(null)"},
        {format_text("%c", {'A' + 2}), "C"},
        {format_text("%-12s|", {"readme.txt"}), "readme.txt  |"},
        {format_text("%-12s|", {"averyverylongname"}), "averyverylongname|"},
        {format_text("%9lu", {512ul}), "      512"},
        {format_text("%2u.%02u.%2u", {5, 3, 91}), " 5.03.91"},
        {format_text("%7s", {"UP--DIR"}), "UP--DIR"},
        {format_text("%7s", {"ab"}), "     ab"},
        {format_text("%4X", {0x253}), " 253"},
        {format_text("%4X", {0x9FFF}), "9FFF"},
        {format_text("%X", {0xabc}), "ABC"},
        {format_text("%x", {0xabc}), "abc"},
        {format_text("%.30Fs", {"C:\\A23456789\\B23456789\\C23456789\\D2345"}),
         "C:\\A23456789\\B23456789\\C234567"},
        {format_text("%.30Fs", {nul}), "(null)"},
        {format_text(" %s ", {"C:\\"}), " C:\\ "},
        {format_text("%s>", {"C:\\DOS"}), "C:\\DOS>"},
        {format_text("%d", {-5}), "-5"},
        {format_text("%5d|%-5d|", {-5, 42}), "   -5|42   |"},
        {format_text("100%%", {}), "100%"},
        {format_text("%s and %s", {"one"}), "one and (null)"},
        {format_text("%u%u", {1}), "1"},
    };
    // EXPECT_EQ lets the remaining rows run after a mismatch.
    for (const auto& r : rows) EXPECT_EQ(r.got, r.want);
}

}  // namespace
}  // namespace bp

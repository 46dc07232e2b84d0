#include "host/text/nearest_glyph.h"

#include <unordered_map>

#include "host/text/cp866_text.h"

namespace bp {

namespace {

// The base letters of U+00C0..U+00FF and of Latin Extended-A, U+0100..U+017F.
constexpr char latin1_base[] = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYPBaaaaaaaceeeeiiiidnooooo/ouuuuypy";
constexpr char extended_a_base[] =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiJjJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
static_assert(sizeof latin1_base == 64 + 1 && sizeof extended_a_base == 128 + 1);

// Characters with a near glyph of a character code page 866 has.
constexpr std::pair<char32_t, char32_t> near_table[] = {
    // Latin-1 signs
    {U'¡', U'!'}, {U'¢', U'c'}, {U'£', U'L'}, {U'¥', U'Y'}, {U'¦', U'|'}, {U'¨', U'"'}, {U'©', U'c'},
    {U'ª', U'a'}, {U'«', U'<'}, {U'¬', U'-'}, {U'\u00AD', U'-'}, {U'®', U'r'}, {U'¯', U'-'},
    {U'±', U'+'}, {U'²', U'2'}, {U'³', U'3'}, {U'´', U'\''}, {U'µ', U'u'}, {U'¸', U','}, {U'¹', U'1'},
    {U'º', U'o'}, {U'»', U'>'}, {U'¿', U'?'},
    // Greek that looks Cyrillic or Latin
    {U'π', U'п'}, {U'μ', U'u'},
    // punctuation
    {U'‐', U'-'}, {U'‑', U'-'}, {U'‒', U'-'}, {U'–', U'-'}, {U'—', U'-'}, {U'―', U'-'}, {U'‖', U'║'},
    {U'‘', U'\''}, {U'’', U'\''}, {U'‚', U','}, {U'‛', U'\''}, {U'“', U'"'}, {U'”', U'"'}, {U'„', U'"'},
    {U'‟', U'"'}, {U'†', U'+'}, {U'‡', U'+'}, {U'‣', U'►'}, {U'…', U'.'}, {U'′', U'\''}, {U'″', U'"'},
    {U'‹', U'<'}, {U'›', U'>'}, {U'⁄', U'/'},
    // arrows, mathematics, technical
    {U'⇐', U'←'}, {U'⇑', U'↑'}, {U'⇒', U'→'}, {U'⇓', U'↓'}, {U'⇔', U'↔'}, {U'⇕', U'↕'},
    {U'−', U'-'}, {U'∗', U'*'}, {U'∣', U'|'}, {U'≈', U'~'}, {U'≤', U'<'}, {U'≥', U'>'}, {U'⋅', U'·'},
    {U'⩽', U'<'}, {U'⩾', U'>'}, {U'≠', U'#'},  // the line-drawing set's y, z and |
    {U'⎺', U'─'}, {U'⎻', U'─'}, {U'⎼', U'─'}, {U'⎽', U'_'},
    // lines: light for heavy, rounded, dashed and half ones
    {U'━', U'─'}, {U'┃', U'│'}, {U'┄', U'─'}, {U'┅', U'─'}, {U'┆', U'│'}, {U'┇', U'│'}, {U'┈', U'─'},
    {U'┉', U'─'}, {U'┊', U'│'}, {U'┋', U'│'}, {U'┏', U'┌'}, {U'┓', U'┐'}, {U'┗', U'└'}, {U'┛', U'┘'},
    {U'┣', U'├'}, {U'┫', U'┤'}, {U'┳', U'┬'}, {U'┻', U'┴'}, {U'╋', U'┼'}, {U'╌', U'─'}, {U'╍', U'─'},
    {U'╎', U'│'}, {U'╏', U'│'}, {U'╭', U'┌'}, {U'╮', U'┐'}, {U'╯', U'┘'}, {U'╰', U'└'}, {U'╴', U'─'},
    {U'╵', U'│'}, {U'╶', U'─'}, {U'╷', U'│'}, {U'╸', U'─'}, {U'╹', U'│'}, {U'╺', U'─'}, {U'╻', U'│'},
    // blocks and shapes
    {U'▁', U'▄'}, {U'▂', U'▄'}, {U'▃', U'▄'}, {U'▅', U'▄'}, {U'▆', U'▄'}, {U'▇', U'█'}, {U'▉', U'█'},
    {U'▊', U'█'}, {U'▋', U'▌'}, {U'▍', U'▌'}, {U'▎', U'▌'}, {U'▏', U'▌'}, {U'▔', U'▀'}, {U'▕', U'▐'},
    {U'▪', U'■'}, {U'▫', U'■'}, {U'▮', U'█'}, {U'▰', U'█'}, {U'▴', U'▲'}, {U'▵', U'▲'},
    {U'▶', U'►'}, {U'▸', U'►'}, {U'▹', U'►'}, {U'△', U'▲'}, {U'▽', U'▼'}, {U'▾', U'▼'}, {U'▿', U'▼'},
    {U'◀', U'◄'}, {U'◂', U'◄'}, {U'◃', U'◄'}, {U'◆', U'♦'}, {U'◇', U'♦'}, {U'◉', U'◙'}, {U'◊', U'♦'},
    {U'●', U'•'}, {U'⬤', U'•'}, {U'✓', U'√'}, {U'✔', U'√'}, {U'✗', U'x'}, {U'✘', U'x'}, {U'➔', U'→'},
    {U'➜', U'→'},
};

// The letters code page 866 has whole that a combining mark makes of
// another: the breve and the diaeresis of Russian, Belarusian and Ukrainian.
struct composed {
    char32_t base, mark, whole;
};
constexpr composed compositions[] = {
    {U'И', 0x0306, U'Й'}, {U'и', 0x0306, U'й'}, {U'У', 0x0306, U'Ў'}, {U'у', 0x0306, U'ў'},
    {U'Е', 0x0308, U'Ё'}, {U'е', 0x0308, U'ё'}, {U'І', 0x0308, U'Ї'}, {U'і', 0x0308, U'ї'},
};

// The adapter's pictures of the control range, looked up in reverse.
const std::unordered_map<char32_t, unsigned char>& low_glyph_bytes() {
    static const auto table = [] {
        std::unordered_map<char32_t, unsigned char> t;
        for (int b = 1; b < 32; ++b) t[cp866_glyph[b]] = static_cast<unsigned char>(b);
        t[cp866_glyph[127]] = 127;
        return t;
    }();
    return table;
}

const std::unordered_map<char32_t, char32_t>& near_glyphs() {
    static const std::unordered_map<char32_t, char32_t> table(std::begin(near_table), std::end(near_table));
    return table;
}

// The byte of a character code page 866 has; -1 for others.
int own_byte(char32_t c) {
    int b = cp866_from_unicode(c);
    if (b >= 0x20) return b;
    auto it = low_glyph_bytes().find(c);
    return it == low_glyph_bytes().end() ? -1 : it->second;
}

char32_t near_character(char32_t c) {
    if (c >= 0xC0 && c < 0x100) return static_cast<char32_t>(latin1_base[c - 0xC0]);
    if (c >= 0x100 && c < 0x180) return static_cast<char32_t>(extended_a_base[c - 0x100]);
    auto it = near_glyphs().find(c);
    return it == near_glyphs().end() ? 0 : it->second;
}

}  // namespace

unsigned char nearest_cp866(char32_t c, char32_t mark) {
    if (c >= 0x20 && c < 0x7F) return static_cast<unsigned char>(c);  // the bulk of any output
    if (c == 0) return ' ';
    for (const composed& k : compositions)
        if (k.base == c && k.mark == mark) return static_cast<unsigned char>(own_byte(k.whole));
    int b = own_byte(c);
    if (b >= 0) return static_cast<unsigned char>(b);
    char32_t n = near_character(c);
    b = n ? own_byte(n) : -1;
    return b >= 0 ? static_cast<unsigned char>(b) : '?';
}

}  // namespace bp

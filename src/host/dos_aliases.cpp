#include "host/dos_aliases.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "host/dos_names.h"
#include "host/dos_state_text.h"
#include "pc/cp866.h"

namespace bp::dosfs {

namespace {

// Bytes a short name may hold: printable ASCII but the forbidden ones, and the
// Cyrillic letters. Box drawing and the like push a name to an alias.
bool short_name_byte(unsigned char c) {
    if (c <= 0x20 || c == 0x7F || c == '.') return false;
    if (c < 0x80) return !forbidden_in_name(c);
    return c <= 0xAF || (c >= 0xE0 && c <= 0xF7);
}

bool valid_83(std::string_view s) {
    std::size_t dot = s.find('.');
    std::string_view base = s.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view{} : s.substr(dot + 1);
    if (base.empty() || base.size() > 8) return false;
    if (dot != std::string_view::npos && (ext.empty() || ext.size() > 3)) return false;
    for (unsigned char c : base)
        if (!short_name_byte(c)) return false;
    for (unsigned char c : ext)
        if (!short_name_byte(c)) return false;
    return true;
}

// One part of an alias: spaces and dots dropped, what DOS cannot hold
// becomes '_', upper case, at most max characters.
std::string clean_part(std::u32string_view part, std::size_t max) {
    std::string out;
    for (char32_t c : part) {
        if (out.size() == max) break;
        if (c == U' ' || c == U'.') continue;
        int b = cp866_from_unicode(c);
        if (b < 0 || !short_name_byte(static_cast<unsigned char>(b)))
            out += '_';
        else
            out += static_cast<char>(upper_866(static_cast<unsigned char>(b)));
    }
    return out;
}

std::u32string to_u32(std::string_view utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) out += utf8_next(utf8, i);
    return out;
}

// The parts of a host name that its aliases are made of.
struct alias_stem {
    std::string base, ext;
    std::string key() const { return base + '.' + ext; }
};

alias_stem stem_of(std::string_view host) {
    std::u32string name = to_u32(host);
    std::size_t lead = name.find_first_not_of(U'.');
    std::u32string_view rest =
        lead == std::u32string::npos ? std::u32string_view{} : std::u32string_view(name).substr(lead);
    std::size_t dot = rest.rfind(U'.');
    alias_stem s;
    s.base = clean_part(rest.substr(0, dot), 6);
    if (dot != std::u32string_view::npos) s.ext = clean_part(rest.substr(dot + 1), 3);
    if (s.base.empty()) s.base.push_back('_');
    return s;
}

std::string alias_of(const alias_stem& s, unsigned n) {
    std::string tail = std::to_string(n);
    std::string alias(s.base, 0, std::min(s.base.size(), 7 - std::min<std::size_t>(7, tail.size())));
    alias += '~';
    alias += tail;
    if (!s.ext.empty()) {
        alias += '.';
        alias += s.ext;
    }
    return alias;
}

// The number an alias carries after its '~'.
unsigned number_of(const std::string& alias) {
    std::size_t tilde = alias.rfind('~');
    return tilde == std::string::npos ? 0 : static_cast<unsigned>(std::strtoul(alias.c_str() + tilde + 1, nullptr, 10));
}

// The aliases given in one directory.
struct alias_book {
    std::unordered_map<std::string, std::string> alias_of;  // host name -> alias
    std::unordered_set<std::string> given;                   // every alias given here
    std::unordered_map<std::string, unsigned> next;          // stem -> next number to try

    void give(const std::string& host, const std::string& alias, const std::string& stem) {
        alias_of[host] = alias;
        given.insert(alias);
        unsigned& n = next.try_emplace(stem, 1).first->second;
        n = std::max(n, number_of(alias) + 1);
    }
};

std::map<std::string, alias_book>& books() {
    static std::map<std::string, alias_book> b;
    return b;
}

}  // namespace

std::string plain_dos_name(std::string_view host) {
    std::string s;
    if (!utf8_to_cp866(host, s) || !valid_83(s)) return {};
    return upper_866(s);
}

std::vector<dir_entry> assign_dos_names(const std::string& dir, std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    std::vector<dir_entry> out(names.size());
    alias_book& book = books()[dir];
    // Every name's own 8.3 form, with how many names share it: a form two
    // names share (case twins) is neither's, and no alias may equal a form a
    // host name has, so that a typed host name never meets another's alias.
    std::vector<std::string> plain(names.size());
    std::unordered_map<std::string, unsigned> forms;
    forms.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        plain[i] = plain_dos_name(names[i]);
        if (!plain[i].empty()) ++forms[plain[i]];
    }
    std::vector<std::size_t> need_alias;
    for (std::size_t i = 0; i < names.size(); ++i) {
        out[i].host = std::move(names[i]);
        if (auto given = book.alias_of.find(out[i].host); given != book.alias_of.end())
            out[i].dos = given->second;
        else if (!plain[i].empty() && forms[plain[i]] == 1 && !book.given.count(plain[i]))
            out[i].dos = std::move(plain[i]);
        else
            need_alias.push_back(i);
    }
    for (std::size_t i : need_alias) {
        alias_stem stem = stem_of(out[i].host);
        std::string key = stem.key();
        unsigned n = book.next.try_emplace(key, 1).first->second;
        std::string alias;
        for (;; ++n) {
            alias = alias_of(stem, n);
            if (!forms.count(alias) && !book.given.count(alias)) break;
        }
        book.give(out[i].host, alias, key);
        out[i].dos = std::move(alias);
    }
    std::sort(out.begin(), out.end(), [](const dir_entry& a, const dir_entry& b) { return a.dos < b.dos; });
    return out;
}

void save_aliases(std::string& out) {
    for (const auto& [dir, book] : books()) {
        // Sorted, so that the same book always reads the same.
        std::vector<std::pair<std::string, std::string>> given(book.alias_of.begin(), book.alias_of.end());
        std::sort(given.begin(), given.end());
        for (const auto& [host, alias] : given)
            out += "alias " + state_word(dir) + " " + state_word(host) + " " + state_word(alias) + "\n";
    }
}

bool load_alias(const std::string& dir, const std::string& host, const std::string& alias) {
    if (dir.empty() || dir[0] != '/' || host.empty() || alias.empty()) return false;
    books()[dir].give(host, alias, stem_of(host).key());
    return true;
}

void forget_aliases() { books().clear(); }

}  // namespace bp::dosfs

#include "host/dos/dos_aliases.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <queue>
#include <unordered_map>
#include <unordered_set>

#include "host/dos/cp866_text.h"
#include "host/dos/dos_name_rules.h"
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


// One part of an alias: spaces and dots dropped, what DOS cannot hold
// becomes '_', upper case, at most max characters.
std::string clean_part(std::string_view utf8, std::size_t max) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size() && out.size() < max;) {
        char32_t c = utf8_next(utf8, i);
        if (c == U' ' || c == U'.') continue;
        int b = cp866_from_unicode(c);
        if (b < 0 || !short_name_byte(static_cast<unsigned char>(b)))
            out += '_';
        else
            out += static_cast<char>(upper_866(static_cast<unsigned char>(b)));
    }
    return out;
}

// The parts of a host name that its aliases are made of.
struct alias_stem {
    std::string base, ext;
    std::string key() const { return base + '.' + ext; }
};

alias_stem stem_of(std::string_view host) {
    std::size_t lead = host.find_first_not_of('.');
    std::string_view rest = lead == std::string_view::npos ? std::string_view{} : host.substr(lead);
    std::size_t dot = rest.rfind('.');
    alias_stem s;
    s.base = clean_part(rest.substr(0, dot), 6);
    if (dot != std::string_view::npos) s.ext = clean_part(rest.substr(dot + 1), 3);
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

// The plain 8.3 form of a host name into out (NUL-terminated), without an
// allocation: every name of a big directory passes through here.
bool plain_form(std::string_view host, char (&out)[13]) {
    if (host.empty() || host.size() > 24) return false;  // 12 characters of two bytes at most
    std::size_t n = 0, dot = 0, dots = 0;
    for (std::size_t i = 0; i < host.size();) {
        int b = cp866_from_unicode(utf8_next(host, i));
        if (b < 0 || n == 12) return false;
        if (b == '.') {
            dot = n;
            ++dots;
        } else if (!short_name_byte(static_cast<unsigned char>(b)) || (dots == 0 && n == 8) ||
                   (dots == 1 && n - dot > 3)) {
            return false;  // a long name is known by its ninth character
        }
        out[n++] = static_cast<char>(upper_866(static_cast<unsigned char>(b)));
    }
    out[n] = 0;
    if (dots == 0) return n <= 8;
    return dots == 1 && dot >= 1 && dot <= 8 && n - dot - 1 >= 1 && n - dot - 1 <= 3;
}

bool free_alias(const alias_book& book, const name_facts& facts, const std::string& alias) {
    return !book.taken(alias) && !facts.tilde_forms.count(alias);
}

unsigned free_number(const alias_book& book, const name_facts& facts, const alias_stem& s, unsigned n) {
    while (!free_alias(book, facts, alias_of(s, n))) ++n;
    return n;
}

void copy_key(char (&to)[13], const std::string& from) {
    std::memcpy(to, from.c_str(), std::min<std::size_t>(from.size() + 1, 13));
    to[12] = 0;
}

// The selection as the names stream by. A fixed item is a name whose DOS
// name is known already: its alias from the book or its own 8.3 form. A
// stem gathers the names that need a new alias made of the same parts; it
// gives its numbers in host name order, so it keeps only its first keep
// host names. Whatever cannot be among the first keep DOS names any more
// is dropped on the way, so that memory stays a few times keep.
class selection {
public:
    selection(alias_book& book, const name_facts& facts, const name_arena& names, std::size_t keep)
        : book_(book), facts_(facts), names_(names), keep_(keep) {}

    void offer_fixed(const char (&key)[13], name_arena::ref host) {
        if (bounded_ && std::strcmp(key, bound_) > 0) return;
        fixed_item f;
        std::memcpy(f.key, key, 13);
        f.host = host;
        fixed_.push_back(f);
        maybe_compact();
    }

    void offer_stem(std::string_view name, name_arena::ref host) {
        alias_stem st = stem_of(name);
        std::string key = st.key();
        auto it = stems_.find(key);
        if (it != stems_.end()) {
            stem_state& s = it->second;
            if (s.full && name > names_.at(s.worst)) return;
            s.hosts.push_back(host);
            if (s.hosts.size() >= 2 * keep_ + 16) trim(s);
            return;
        }
        unsigned start = 1;
        if (auto n = book_.next.find(key); n != book_.next.end()) start = n->second;
        start = free_number(book_, facts_, st, start);
        std::string head = alias_of(st, start);
        if (bounded_ && head > bound_) return;
        stem_state s;
        s.stem = st;
        s.number = start;
        copy_key(s.head, head);
        s.hosts.push_back(host);
        stems_.emplace(std::move(key), std::move(s));
        maybe_compact();
    }

    std::vector<std::pair<std::string, name_arena::ref>> finish();

private:
    struct fixed_item {
        char key[13];
        name_arena::ref host;
    };
    struct stem_state {
        alias_stem stem;
        unsigned number = 1;  // the next number to give
        char head[13];        // the alias of the first number
        std::vector<name_arena::ref> hosts;
        bool full = false;
        name_arena::ref worst = 0;  // the last host name kept, once full
    };

    bool host_less(name_arena::ref a, name_arena::ref b) const { return names_.at(a) < names_.at(b); }

    void trim(stem_state& s) {
        auto less = [&](name_arena::ref a, name_arena::ref b) { return host_less(a, b); };
        auto cut = s.hosts.begin() + static_cast<long>(keep_ - 1);
        std::nth_element(s.hosts.begin(), cut, s.hosts.end(), less);
        s.hosts.resize(keep_);
        s.worst = *cut;
        s.full = true;
    }

    // Nothing that sorts after the keep-th smallest first key can be kept:
    // that many names come before it.
    void maybe_compact() {
        if (keep_ >= names_.size() || fixed_.size() + stems_.size() < 2 * keep_ + 16) return;
        std::vector<const char*> keys;
        keys.reserve(fixed_.size() + stems_.size());
        for (const fixed_item& f : fixed_) keys.push_back(f.key);
        for (const auto& kv : stems_) keys.push_back(kv.second.head);
        auto cut = keys.begin() + static_cast<long>(keep_ - 1);
        std::nth_element(keys.begin(), cut, keys.end(),
                         [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
        std::memmove(bound_, *cut, 13);
        bounded_ = true;
        std::erase_if(fixed_, [&](const fixed_item& f) { return std::strcmp(f.key, bound_) > 0; });
        std::erase_if(stems_, [&](const auto& kv) { return std::strcmp(kv.second.head, bound_) > 0; });
    }

    alias_book& book_;
    const name_facts& facts_;
    const name_arena& names_;
    std::size_t keep_;
    std::vector<fixed_item> fixed_;
    std::unordered_map<std::string, stem_state> stems_;
    bool bounded_ = false;
    char bound_[13] = {};
};

// The fixed items and the stems' aliases merged in DOS name order, each
// stem giving its numbers to its host names in turn, until keep are out.
std::vector<std::pair<std::string, name_arena::ref>> selection::finish() {
    std::sort(fixed_.begin(), fixed_.end(),
              [](const fixed_item& a, const fixed_item& b) { return std::strcmp(a.key, b.key) < 0; });
    std::vector<stem_state*> stems;
    for (auto& kv : stems_) {
        stem_state& s = kv.second;
        std::sort(s.hosts.begin(), s.hosts.end(), [&](auto a, auto b) { return host_less(a, b); });
        stems.push_back(&s);
    }
    // (key, source): source -1 is the fixed items, else a stem.
    using head = std::pair<std::string, long>;
    std::priority_queue<head, std::vector<head>, std::greater<>> heads;
    std::size_t next_fixed = 0;
    if (!fixed_.empty()) heads.push({fixed_[0].key, -1});
    std::vector<std::size_t> given(stems.size(), 0);
    for (std::size_t i = 0; i < stems.size(); ++i) heads.push({stems[i]->head, static_cast<long>(i)});
    std::vector<std::pair<std::string, name_arena::ref>> out;
    while (!heads.empty() && out.size() < keep_) {
        auto [key, src] = heads.top();
        heads.pop();
        if (src < 0) {
            out.push_back({key, fixed_[next_fixed].host});
            if (++next_fixed < fixed_.size()) heads.push({fixed_[next_fixed].key, -1});
            continue;
        }
        auto i = static_cast<std::size_t>(src);
        stem_state& s = *stems[i];
        if (!free_alias(book_, facts_, key)) {  // a stem of the same alias took it meanwhile
            s.number = free_number(book_, facts_, s.stem, s.number);
            heads.push({alias_of(s.stem, s.number), src});
            continue;
        }
        name_arena::ref host = s.hosts[given[i]++];
        book_.give(std::string(names_.at(host)), key, s.stem.key());
        out.push_back({key, host});
        if (given[i] < s.hosts.size()) {
            s.number = free_number(book_, facts_, s.stem, s.number + 1);
            heads.push({alias_of(s.stem, s.number), src});
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

void alias_book::give(const std::string& host, const std::string& alias, const std::string& stem) {
    alias_of[host] = alias;
    host_of[alias] = host;
    unsigned& n = next.try_emplace(stem, 1).first->second;
    n = std::max(n, number_of(alias) + 1);
}

void name_arena::unmap::operator()(char* p) const { ::munmap(p, std::size_t{1} << block_bits); }

name_arena::ref name_arena::add(std::string_view name) {
    constexpr std::size_t block = std::size_t{1} << block_bits;
    if (blocks_.empty() || used_.back() + name.size() + 1 > block) {
        void* p = ::mmap(nullptr, block, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        blocks_.emplace_back(static_cast<char*>(p));
        used_.push_back(0);
    }
    std::size_t at = used_.back();
    std::memcpy(blocks_.back().get() + at, name.data(), name.size());
    blocks_.back()[at + name.size()] = 0;
    used_.back() += name.size() + 1;
    ++count_;
    return static_cast<ref>((blocks_.size() - 1) << block_bits | at);
}

std::string_view name_arena::at(ref r) const {
    return std::string_view(blocks_[r >> block_bits].get() + (r & ((1u << block_bits) - 1)));
}

name_facts scan_names(const name_arena& names) {
    name_facts facts;
    // Twins are found among hashes first, so that a million short names cost
    // one sort of numbers, not a set of strings.
    std::vector<std::size_t> hashes;
    char form[13];
    names.each([&](name_arena::ref, std::string_view name) {
        if (!plain_form(name, form)) return;
        if (std::strchr(form, '~')) facts.tilde_forms.insert(form);
        hashes.push_back(std::hash<std::string_view>{}(form));
    });
    std::sort(hashes.begin(), hashes.end());
    std::unordered_set<std::size_t> suspects;
    for (std::size_t i = 1; i < hashes.size(); ++i)
        if (hashes[i] == hashes[i - 1]) suspects.insert(hashes[i]);
    if (suspects.empty()) return facts;
    std::unordered_map<std::string, unsigned> count;
    names.each([&](name_arena::ref, std::string_view name) {
        if (plain_form(name, form) && suspects.count(std::hash<std::string_view>{}(form))) ++count[form];
    });
    for (const auto& [f, n] : count)
        if (n > 1) facts.twin_forms.insert(f);
    return facts;
}

dos_table select_dos_names(const std::string& dir, const name_arena& names, const name_facts& facts,
                           std::size_t keep, bool hidden) {
    alias_book& book = machine_aliases().by_dir[dir];
    selection sel(book, facts, names, keep);
    bool any_given = !book.alias_of.empty();
    char form[13];
    names.each([&](name_arena::ref r, std::string_view name) {
        if ((name[0] == '.') != hidden) return;
        if (any_given) {
            if (auto it = book.alias_of.find(name); it != book.alias_of.end()) {
                copy_key(form, it->second);
                sel.offer_fixed(form, r);
                return;
            }
        }
        if (plain_form(name, form) && !facts.twin_forms.count(form) && !book.taken(form))
            sel.offer_fixed(form, r);
        else
            sel.offer_stem(name, r);
    });
    dos_table t;
    auto kept = sel.finish();
    std::size_t bytes = 0;
    for (const auto& k : kept) bytes += names.at(k.second).size();
    t.bytes.reserve(bytes);
    t.records.reserve(kept.size());
    for (const auto& [dos, ref] : kept) {
        std::string_view host = names.at(ref);
        dos_table::record rec{};
        rec.host = static_cast<std::uint32_t>(t.bytes.size());
        rec.host_len = static_cast<std::uint16_t>(host.size());
        copy_key(rec.dos, dos);
        t.bytes.insert(t.bytes.end(), host.begin(), host.end());
        t.records.push_back(rec);
    }
    return t;
}

std::vector<dir_entry> assign_dos_names(const std::string& dir, std::vector<std::string> host_names) {
    name_arena names;
    for (const std::string& n : host_names) names.add(n);
    name_facts facts = scan_names(names);
    std::vector<dir_entry> out;
    for (bool hidden : {false, true}) {
        dos_table t = select_dos_names(dir, names, facts, names.size(), hidden);
        for (std::size_t i = 0; i < t.size(); ++i) out.push_back({std::string(t.host(i)), t.dos(i)});
    }
    std::sort(out.begin(), out.end(), [](const dir_entry& a, const dir_entry& b) { return a.dos < b.dos; });
    return out;
}

std::string dos_name_for(const std::string& dir, const std::string& host, unsigned same_form,
                         const std::unordered_set<std::string>& tilde_forms) {
    alias_book& book = machine_aliases().by_dir[dir];
    if (auto it = book.alias_of.find(host); it != book.alias_of.end()) return it->second;
    char form[13];
    if (plain_form(host, form) && same_form == 1 && !book.taken(form)) return form;
    name_facts facts;
    facts.tilde_forms = tilde_forms;
    alias_stem st = stem_of(host);
    unsigned n = book.next.try_emplace(st.key(), 1).first->second;
    std::string alias = alias_of(st, free_number(book, facts, st, n));
    book.give(host, alias, st.key());
    return alias;
}

std::string host_of_alias(const std::string& dir, const std::string& alias) {
    const auto& books = machine_aliases().by_dir;
    auto b = books.find(dir);
    if (b == books.end()) return {};
    auto it = b->second.host_of.find(alias);
    return it == b->second.host_of.end() ? std::string{} : it->second;
}

std::string plain_dos_name(std::string_view host) {
    char form[13];
    return plain_form(host, form) ? std::string(form) : std::string{};
}

void alias_lines(std::vector<state_line>& out) {
    for (const auto& [dir, book] : machine_aliases().by_dir) {
        // Sorted, so that the same book always reads the same.
        std::vector<std::pair<std::string, std::string>> given(book.alias_of.begin(), book.alias_of.end());
        std::sort(given.begin(), given.end());
        for (const auto& [host, alias] : given) out.push_back({"alias", {dir, host, alias}});
    }
}

namespace {

// An alias as the book gives them: an 8.3 name with its '~', in upper case.
bool alias_form(const std::string& alias) {
    char form[13];
    return alias.find('~') != std::string::npos && plain_form(cp866_to_utf8(alias), form) && alias == form;
}

}  // namespace

bool take_alias_line(const state_line& line) {
    std::vector<std::string> steps;
    if (line.words.size() != 3) return false;
    const std::string &dir = line.words[0], &host = line.words[1], &alias = line.words[2];
    if (!host_steps(dir, steps) || !plain_host_name(host) || !alias_form(alias)) return false;
    // One alias a host name, one host name an alias: a book that gave either
    // twice would show two entries under one DOS name.
    alias_book& book = machine_aliases().by_dir[dir];
    if (book.alias_of.count(host) || book.taken(alias)) return false;
    book.give(host, alias, stem_of(host).key());
    return true;
}

}  // namespace bp::dosfs

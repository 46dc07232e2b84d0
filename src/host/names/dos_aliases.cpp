#include "host/names/dos_aliases.h"
#include "host/names/alias_rule.h"
#include "host/names/dos_names_testing.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "host/text/cp866_text.h"
#include "host/names/dos_name_rules.h"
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

}  // namespace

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

namespace {

// The alias of number n into out, without an allocation (a million are
// made at a first read); its length.
std::size_t alias_into(const alias_stem& s, unsigned n, char (&out)[16]) {
    char tail[12];
    std::size_t digits = 0;
    do tail[digits++] = static_cast<char>('0' + n % 10);
    while ((n /= 10) != 0);
    std::size_t len = std::min(s.base.size(), 7 - std::min<std::size_t>(7, digits));
    std::memcpy(out, s.base.data(), len);
    out[len++] = '~';
    while (digits) out[len++] = tail[--digits];
    if (!s.ext.empty()) {
        out[len++] = '.';
        std::memcpy(out + len, s.ext.data(), s.ext.size());
        len += s.ext.size();
    }
    out[len] = 0;
    return len;
}

std::string alias_of(const alias_stem& s, unsigned n) {
    char out[16];
    return std::string(out, alias_into(s, n, out));
}


}  // namespace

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

namespace {

// Unless alone, the book is asked too: alone, no alias given can equal a
// new one of the stem (see alias_book::alone).
bool free_alias(const alias_book& book, const name_facts& facts, std::string_view alias, bool alone = false) {
    return (alone || !book.taken(alias)) &&
           (facts.tilde_forms.empty() || !facts.tilde_forms.count(std::string(alias)));
}

unsigned free_number(const alias_book& book, const name_facts& facts, const alias_stem& s, unsigned n,
                     bool alone = false) {
    char alias[16];
    while (!free_alias(book, facts, {alias, alias_into(s, n, alias)}, alone)) ++n;
    return n;
}



// Eight bytes of a NUL-terminated name from at on, as a number that sorts
// as the bytes do; the name is at least at bytes long.
std::uint64_t word_at(const char* name, std::size_t at) {
    std::uint64_t w = 0;
    const char* p = name + at;
    for (int k = 0; k < 8; ++k) {
        w <<= 8;
        if (*p) w |= static_cast<unsigned char>(*p++);
    }
    return w;
}

// A name waiting for an alias: its stem packed in 9 bytes (6 of the base,
// 3 of the extension) and a word of its host name, which orders the names
// of one stem.
struct stem_item {
    std::uint64_t stem_hi;
    std::uint32_t stem_lo;
    name_arena::ref host;
    std::uint64_t word;
    std::uint32_t order;
    bool same_stem(const stem_item& o) const { return stem_hi == o.stem_hi && stem_lo == o.stem_lo; }
};

stem_item stem_item_of(std::string_view name, name_arena::ref host, std::uint32_t order) {
    alias_stem st = stem_of(name);
    char packed[12] = {};
    std::memcpy(packed, st.base.data(), std::min<std::size_t>(6, st.base.size()));
    std::memcpy(packed + 6, st.ext.data(), std::min<std::size_t>(3, st.ext.size()));
    return {load_be64(packed), load_be32(packed + 8), host, 0, order};
}

alias_stem stem_of_item(const stem_item& it) {
    char packed[12];
    std::uint64_t hi = __builtin_bswap64(it.stem_hi);
    std::uint32_t lo = __builtin_bswap32(it.stem_lo);
    std::memcpy(packed, &hi, 8);
    std::memcpy(packed + 8, &lo, 4);
    alias_stem st;
    st.base.assign(packed, strnlen(packed, 6));
    st.ext.assign(packed + 6, strnlen(packed + 6, 3));
    return st;
}

// Sorts names that agree before byte at by the rest of their bytes, a word
// at a time: a crowd of names with one long prefix costs a sort of numbers
// per word of the prefix, not string comparisons.
void sort_by_host(stem_item* b, stem_item* e, const name_arena& names, std::size_t at) {
    for (stem_item* p = b; p != e; ++p) p->word = word_at(names.c_str(p->host), at);
    // A word all share (a crowd's common prefix) needs no sort.
    if (std::all_of(b, e, [&](const stem_item& x) { return x.word == b->word; })) {
        if (b->word & 0xFF) sort_by_host(b, e, names, at + 8);
        return;
    }
    std::sort(b, e, [](const stem_item& x, const stem_item& y) { return x.word < y.word; });
    for (stem_item* p = b; p != e;) {
        stem_item* q = p + 1;
        while (q != e && q->word == p->word) ++q;
        if (q - p > 1 && (p->word & 0xFF)) sort_by_host(p, q, names, at + 8);
        p = q;
    }
}

// Groups the items by stem, each stem's in host name order.
void sort_items(mapped_vector<stem_item>& items, const name_arena& names) {
    for (stem_item& it : items) it.word = word_at(names.c_str(it.host), 0);
    if (!items.empty() && std::all_of(items.begin(), items.end(), [&](const stem_item& x) {
            return x.same_stem(items[0]) && x.word == items[0].word;
        })) {
        if (items.size() > 1 && (items[0].word & 0xFF)) sort_by_host(&items[0], &items[0] + items.size(), names, 8);
        return;
    }
    std::sort(items.begin(), items.end(), [](const stem_item& x, const stem_item& y) {
        if (x.stem_hi != y.stem_hi) return x.stem_hi < y.stem_hi;
        if (x.stem_lo != y.stem_lo) return x.stem_lo < y.stem_lo;
        return x.word < y.word;
    });
    for (std::size_t i = 0; i < items.size();) {
        std::size_t j = i + 1;
        while (j < items.size() && items[j].same_stem(items[i]) && items[j].word == items[i].word) ++j;
        if (j - i > 1 && (items[i].word & 0xFF)) sort_by_host(&items[i], &items[0] + j, names, 8);
        i = j;
    }
}

// New aliases to the items, stem by stem, each stem's numbers in host name
// order. A listing that gives many aliases shares its names with the book.
void give_aliases(alias_book& book, const name_facts& facts, const std::shared_ptr<const name_arena>& names,
                  bool share, mapped_vector<stem_item>& items, mapped_vector<dos_table::record>& out) {
    sort_items(items, *names);
    // A million aliases would each wait for the index's memory: the names
    // and slots a few items ahead are asked for early (their alias guessed
    // as the next numbers in turn).
    constexpr std::size_t ahead = 8;
    for (std::size_t i = 0; i < items.size();) {
        alias_stem st = stem_of_item(items[i]);
        std::string key = st.key();
        unsigned n = book.next_number(key);
        bool alone = book.alone(key, st.ext);
        for (std::size_t first = i; i < items.size() && items[i].same_stem(items[first]); ++i) {
            if (i + 2 * ahead < items.size()) __builtin_prefetch(names->c_str(items[i + 2 * ahead].host));
            char alias[16];
            if (!alone && i + ahead < items.size()) {
                book.prefetch(false, names->at(items[i + ahead].host));
                book.prefetch(true, {alias, alias_into(st, n + static_cast<unsigned>(ahead), alias)});
            }
            n = free_number(book, facts, st, n, alone);
            std::string_view given(alias, alias_into(st, n++, alias));
            if (share && alone) book.give_unindexed(names, items[i].host, given);
            else if (share) book.give(names, items[i].host, given);
            else book.give(names->at(items[i].host), given, {});
            out.push_back({make_field(given), items[i].host, items[i].order});
        }
        book.note_next(key, n);
    }
}

}  // namespace

std::string_view dos_field::view() const { return {name, strnlen(name, sizeof name)}; }

bool operator<(const dos_field& a, const dos_field& b) {
    std::uint64_t x = load_be64(a.name), y = load_be64(b.name);
    if (x != y) return x < y;
    return load_be32(a.name + 8) < load_be32(b.name + 8);
}

dos_field make_field(std::string_view dos) {
    dos_field f{};
    std::memcpy(f.name, dos.data(), std::min(dos.size(), sizeof f.name));
    return f;
}

namespace {

// Sorts records in DOS name order; those from first on are new and joined
// to the sorted ones before them through a copy of the smaller part only.
void sort_new_records(mapped_vector<dos_table::record>& r, std::size_t first) {
    auto by_dos = [](const dos_table::record& a, const dos_table::record& b) { return a.dos < b.dos; };
    std::sort(r.begin() + static_cast<long>(first), r.end(), by_dos);
    if (first == 0 || first == r.size()) return;
    auto mid = r.begin() + static_cast<long>(first);
    if (first <= r.size() - first) {
        mapped_vector<dos_table::record> low(r.begin(), mid);
        auto out = r.begin(), j = mid;
        for (auto i = low.begin(); i != low.end();) *out++ = j != r.end() && by_dos(*j, *i) ? *j++ : *i++;
    } else {
        mapped_vector<dos_table::record> high(mid, r.end());
        auto out = r.end(), i = mid;
        for (auto j = high.end(); j != high.begin();)
            *--out = i != r.begin() && by_dos(*(j - 1), *(i - 1)) ? *--i : *--j;
    }
}

}  // namespace

struct name_sorting::state {
    alias_book& book;
    bool any_given;
    dos_table t;
    // Room for every name, of which only what is used is memory: a growing
    // vector of a million would hold its old and new blocks at once.
    mapped_vector<stem_item> plain_stems, hidden_stems;
    mapped_vector<dos_table::record> from_book;
    std::vector<dos_field> book_forms;  // the 8.3 forms of names the book names
    name_facts facts;
    // In batches, the book's slots of a batch asked for before its first
    // look-up, so that the look-ups of a re-read do not wait one by one.
    static constexpr std::size_t batch = 32;
    struct name_at {
        name_arena::ref ref;
        std::string_view name;
        std::uint32_t order;
    } pending[batch];
    std::size_t held = 0;

    state(alias_book& b, std::size_t expected) : book(b), any_given(b.size() != 0) {
        t.records.reserve(expected);
        plain_stems.reserve(expected);
        hidden_stems.reserve(expected);
    }
    // The 8.3 forms go to the records first; case twins show as equal
    // neighbours once they are sorted.
    void sort_out(name_arena::ref r, std::string_view name, std::uint32_t order) {
        char form[13];
        bool plain = plain_form(name, form);
        if (plain && std::strchr(form, '~')) facts.tilde_forms.insert(form);
        if (any_given) {
            if (std::string_view a = book.alias_of(name); !a.empty()) {
                from_book.push_back({make_field(a), r, order});
                if (plain) book_forms.push_back(make_field(form));
                return;
            }
        }
        if (plain) t.records.push_back({make_field(form), r, order});
        else (name[0] == '.' ? hidden_stems : plain_stems).push_back(stem_item_of(name, r, order));
    }
    void flush() {
        if (any_given)
            for (std::size_t k = 0; k < held; ++k) book.prefetch(false, pending[k].name);
        for (std::size_t k = 0; k < held; ++k) sort_out(pending[k].ref, pending[k].name, pending[k].order);
        held = 0;
    }
};

name_sorting::name_sorting(const std::string& dir, std::size_t expected)
    : s_(std::make_unique<state>(machine_aliases().by_dir[dir], expected)) {}

name_sorting::~name_sorting() = default;

void name_sorting::add(name_arena::ref r, std::string_view name, std::uint32_t order) {
    s_->pending[s_->held++] = {r, name, order};
    if (s_->held == state::batch) s_->flush();
}

dos_table name_sorting::finish(const std::shared_ptr<const name_arena>& names) {
    state& s = *s_;
    s.flush();
    dos_table& t = s.t;
    t.names = names;
    // A form that two names share, or that an alias or a named name holds,
    // is no one's own: those names get aliases.
    sort_new_records(t.records, 0);
    std::sort(s.book_forms.begin(), s.book_forms.end());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < t.records.size();) {
        std::size_t j = i + 1;
        while (j < t.records.size() && t.records[j].dos.view() == t.records[i].dos.view()) ++j;
        std::string_view key = t.records[i].dos.view();
        bool own = j - i == 1 && !std::binary_search(s.book_forms.begin(), s.book_forms.end(), t.records[i].dos) &&
                   !(s.any_given && s.book.taken(key));
        for (; i < j; ++i) {
            if (own) {
                t.records[kept++] = t.records[i];
            } else {
                std::string_view name = names->at(t.records[i].host);
                (name[0] == '.' ? s.hidden_stems : s.plain_stems)
                    .push_back(stem_item_of(name, t.records[i].host, t.records[i].order));
            }
        }
    }
    t.records.resize(kept);
    t.records.insert(t.records.end(), s.from_book.begin(), s.from_book.end());
    mapped_vector<dos_table::record>().swap(s.from_book);

    std::size_t giving = s.plain_stems.size() + s.hidden_stems.size();
    // A share of a listing that gives few aliases would keep all its names.
    bool share = giving * 4 >= names->size();
    s.book.reserve(giving);
    give_aliases(s.book, s.facts, names, share, s.plain_stems, t.records);
    give_aliases(s.book, s.facts, names, share, s.hidden_stems, t.records);
    // While the listing is sorted and its entries handed out.
    s.book.index_later();
    sort_new_records(t.records, kept);
    dos_table out = std::move(t);
    s_.reset();
    return out;
}

dos_table name_entries(const std::string& dir, const std::shared_ptr<const name_arena>& names) {
    name_sorting sorting(dir, names->size());
    std::uint32_t order = 0;
    names->each([&](name_arena::ref r, std::string_view name) { sorting.add(r, name, order++); });
    return sorting.finish(names);
}

std::vector<dir_entry> assign_dos_names(const std::string& dir, std::vector<std::string> host_names) {
    auto names = std::make_shared<name_arena>();
    for (const std::string& n : host_names) names->add(n);
    dos_table t = name_entries(dir, names);
    std::vector<dir_entry> out;
    for (std::size_t i = 0; i < t.size(); ++i) out.push_back({std::string(t.host(i)), std::string(t.dos(i))});
    return out;
}

std::string dos_name_for(const std::string& dir, const std::string& host, unsigned same_form,
                         const std::unordered_set<std::string>& tilde_forms) {
    alias_book& book = machine_aliases().by_dir[dir];
    if (std::string_view a = book.alias_of(host); !a.empty()) return std::string(a);
    char form[13];
    if (plain_form(host, form) && same_form == 1 && !book.taken(form)) return form;
    name_facts facts;
    facts.tilde_forms = tilde_forms;
    alias_stem st = stem_of(host);
    std::string alias = alias_of(st, free_number(book, facts, st, book.next_number(st.key())));
    book.give(host, alias, st.key());
    return alias;
}

}  // namespace bp::dosfs

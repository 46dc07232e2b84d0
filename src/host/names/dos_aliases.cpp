#include "host/names/dos_aliases.h"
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

// The number an alias carries after its '~'.
unsigned number_of(std::string_view alias) {
    std::size_t tilde = alias.rfind('~');
    if (tilde == std::string_view::npos) return 0;
    unsigned n = 0;
    for (std::size_t i = tilde + 1; i < alias.size() && alias[i] >= '0' && alias[i] <= '9'; ++i)
        n = n * 10 + static_cast<unsigned>(alias[i] - '0');
    return n;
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

std::uint64_t load_be64(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return __builtin_bswap64(v);
}

std::uint32_t load_be32(const char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return __builtin_bswap32(v);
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

// A slot of the index: the record + 1 in the low bits, then six bits of
// the key's hash, which spare most probes a look at a record, and on top
// whether the key is an alias or a host name.
constexpr unsigned record_bits = 25;
constexpr std::uint32_t record_mask = (1u << record_bits) - 1, alias_bit = 0x80000000u;

std::size_t key_hash(bool by_alias, std::string_view key) {
    std::size_t h = std::hash<std::string_view>{}(key);
    return by_alias ? h ^ 0x9E3779B97F4A7C15ull : h;
}

std::uint32_t slot_tag(bool by_alias, std::size_t hash) {
    return static_cast<std::uint32_t>(hash >> 58) << record_bits | (by_alias ? alias_bit : 0);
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

std::string_view alias_book::host_at(std::size_t i) const {
    auto seg = std::upper_bound(segments_.begin(), segments_.end(), i,
                                [](std::size_t k, const segment& s) { return k < s.first; });
    return (seg - 1)->names->at(records_[i].host);
}

alias_book::~alias_book() { settle(); }

void alias_book::settle() const {
    if (indexing_.joinable()) indexing_.join();
    if (slots_.size() * 7 < 2 * records_.size() * 10) {
        const_cast<alias_book*>(this)->reserve(0);  // rebuilds the whole index
        return;
    }
    for (; indexed_ < records_.size(); ++indexed_) index(static_cast<std::uint32_t>(indexed_));
}

void alias_book::index_later() {
    std::size_t from = indexed_, to = records_.size();
    if (from == to || slots_.size() * 7 < 2 * to * 10) return settle();
    try {
        indexing_ = std::thread([this, from, to] {
            for (std::size_t r = from; r < to; ++r) index(static_cast<std::uint32_t>(r));
        });
        indexed_ = to;
    } catch (const std::system_error&) {
        settle();
    }
}

long alias_book::find(bool by_alias, std::string_view key) const {
    settle();
    if (slots_.empty()) return -1;
    std::size_t mask = slots_.size() - 1, hash = key_hash(by_alias, key);
    std::uint32_t tag = slot_tag(by_alias, hash);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        std::uint32_t s = slots_[i];
        if (s == 0) return -1;
        if ((s & ~record_mask) != tag) continue;
        std::size_t rec = (s & record_mask) - 1;
        if ((by_alias ? records_[rec].alias.view() : host_at(rec)) == key) return static_cast<long>(rec);
    }
}

std::string_view alias_book::alias_of(std::string_view host) const {
    long r = find(false, host);
    return r < 0 ? std::string_view{} : records_[static_cast<std::size_t>(r)].alias.view();
}

std::string_view alias_book::host_of(std::string_view alias) const {
    long r = find(true, alias);
    return r < 0 ? std::string_view{} : host_at(static_cast<std::size_t>(r));
}

unsigned alias_book::next_number(const std::string& stem) const {
    auto it = next_.find(stem);
    return it == next_.end() ? 1 : it->second;
}

void alias_book::prefetch(bool by_alias, std::string_view key) const {
    settle();
    if (!slots_.empty()) __builtin_prefetch(&slots_[key_hash(by_alias, key) & (slots_.size() - 1)]);
}

void alias_book::index(std::uint32_t rec) const {
    std::size_t mask = slots_.size() - 1;
    for (bool by_alias : {false, true}) {
        std::string_view key = by_alias ? records_[rec].alias.view() : host_at(rec);
        std::size_t hash = key_hash(by_alias, key), i = hash & mask;
        while (slots_[i] != 0) i = (i + 1) & mask;
        slots_[i] = (rec + 1) | slot_tag(by_alias, hash);
    }
}

// Two keys a record, at most seven tenths of the slots taken.
void alias_book::reserve(std::size_t more) {
    if (indexing_.joinable()) indexing_.join();
    // A directory of 32 million aliases would hold gigabytes of names first.
    if (records_.size() + more >= record_mask) throw std::length_error("alias book");
    // Grown by doubling, the records would briefly be there twice.
    if (more > 1) records_.reserve(records_.size() + more);
    std::size_t keys = 2 * (records_.size() + more), want = 64;
    while (want * 7 < keys * 10) want *= 2;
    if (want <= slots_.size()) {
        settle();
        return;
    }
    slots_.assign(want, 0);
    for (std::size_t r = 0; r < records_.size(); ++r) index(static_cast<std::uint32_t>(r));
    indexed_ = records_.size();
}

void alias_book::add(const std::shared_ptr<const name_arena>& names, name_arena::ref at, std::string_view alias,
                     const std::string& stem) {
    settle();
    if (segments_.empty() || segments_.back().names != names) segments_.push_back({records_.size(), names});
    if (slots_.size() * 7 < 2 * (records_.size() + 1) * 10) reserve(1);
    records_.push_back({make_field(alias), at});
    index(static_cast<std::uint32_t>(records_.size() - 1));
    indexed_ = records_.size();
    if (!stem.empty()) note_next(stem, number_of(alias) + 1);
}

void alias_book::note_next(const std::string& stem, unsigned n) {
    auto [it, added] = next_.try_emplace(stem, 1);
    if (added) ++stems_by_ext_[stem.substr(stem.rfind('.') + 1)];
    it->second = std::max(it->second, n);
}

// Two aliases are equal only with one extension and one number; a stem
// whose extension no other stem of the book has shares neither with any
// alias given, and its own old numbers lie below its next one.
bool alias_book::alone(const std::string& stem, const std::string& ext) const {
    auto it = stems_by_ext_.find(ext);
    unsigned others = it == stems_by_ext_.end() ? 0 : it->second;
    if (next_.count(stem)) --others;
    return others == 0;
}

void alias_book::give(std::string_view host, std::string_view alias, const std::string& stem) {
    if (!own_) own_ = std::make_shared<name_arena>();
    add(own_, own_->add(host), alias, stem);
}

void alias_book::give(const std::shared_ptr<const name_arena>& names, name_arena::ref at, std::string_view alias) {
    add(names, at, alias, {});
}

void alias_book::give_unindexed(const std::shared_ptr<const name_arena>& names, name_arena::ref at,
                                std::string_view alias) {
    if (indexing_.joinable()) indexing_.join();
    if (segments_.empty() || segments_.back().names != names) segments_.push_back({records_.size(), names});
    records_.push_back({make_field(alias), at});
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

std::string_view name_arena::at(ref r) const { return std::string_view(c_str(r)); }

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

std::string host_of_alias(const std::string& dir, const std::string& alias) {
    const auto& books = machine_aliases().by_dir;
    auto b = books.find(dir);
    return b == books.end() ? std::string{} : std::string(b->second.host_of(alias));
}

std::string plain_dos_name(std::string_view host) {
    char form[13];
    return plain_form(host, form) ? std::string(form) : std::string{};
}

void alias_lines(std::vector<state_line>& out) {
    for (const auto& [dir, book] : machine_aliases().by_dir) {
        // Sorted, so that the same book always reads the same.
        std::vector<std::pair<std::string, std::string>> given;
        given.reserve(book.size());
        book.each([&](std::string_view host, std::string_view alias) { given.emplace_back(host, alias); });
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
    // Made of the host name's parts, as the book makes them: the book knows
    // which aliases may meet by their stems' extensions.
    alias_stem st = stem_of(host);
    std::size_t tilde = alias.rfind('~'), dot = alias.find('.', tilde);
    std::string ext = dot == std::string::npos ? std::string{} : alias.substr(dot + 1);
    if (ext != st.ext || st.base.compare(0, tilde, alias, 0, tilde) != 0) return false;
    // One alias a host name, one host name an alias: a book that gave either
    // twice would show two entries under one DOS name.
    alias_book& book = machine_aliases().by_dir[dir];
    if (!book.alias_of(host).empty() || book.taken(alias)) return false;
    book.give(host, alias, st.key());
    return true;
}

}  // namespace bp::dosfs

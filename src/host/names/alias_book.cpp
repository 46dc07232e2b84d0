// The alias book of a directory: every alias given there, found by host
// name and by alias through one index of slots.
#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "host/names/alias_rule.h"
#include "host/names/dos_aliases.h"

namespace bp::dosfs {

namespace {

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

}  // namespace bp::dosfs

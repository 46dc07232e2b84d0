// The DOS names of a directory's host names. A valid 8.3 name that no other
// name of the directory shares in any case is its own DOS name; every other
// name gets an alias NAME~N.EXT. An alias never moves: once given to a host
// name it names that host name, in that directory, for as long as the
// machine runs, whatever else appears or goes, and it is never given to
// another name. The book of given aliases travels with the machine's state,
// so that the command interpreter sees the same aliases.
//
// The host lists every entry, so a directory of a million long names gives
// a million aliases at its first read: the book keeps them compact (fixed
// records and one index, the host names shared with the listing they came
// from) and the names are ordered by sorting words of their bytes, not by
// comparing strings.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/names/dos_names_memory.h"
#include "host/dos/state_line.h"

namespace bp::dosfs {

// Names as they stream out of a directory: their bytes in blocks of a
// megabyte, each name NUL-terminated, so that a big directory costs no
// allocation per name and no copy as it grows. A listing and the book of
// its aliases share one.
class name_arena {
public:
    using ref = std::uint32_t;
    ref add(std::string_view name);
    std::string_view at(ref r) const;
    const char* c_str(ref r) const { return blocks_[r >> block_bits].get() + (r & ((1u << block_bits) - 1)); }
    std::size_t size() const { return count_; }
    std::size_t bytes() const { return blocks_.size() << block_bits; }
    // Calls f(ref, name) for every name in the order added.
    template <class F>
    void each(F&& f) const {
        for (std::size_t b = 0; b < blocks_.size(); ++b)
            for (std::size_t at = 0; at < used_[b];) {
                std::string_view name(blocks_[b].get() + at);
                f(static_cast<ref>(b << block_bits | at), name);
                at += name.size() + 1;
            }
    }

private:
    static constexpr unsigned block_bits = 20;
    // Mapped, not taken from the heap, so that the memory of a million
    // names goes back to the system when the read is done.
    struct unmap {
        void operator()(char* p) const;
    };
    std::vector<std::unique_ptr<char[], unmap>> blocks_;
    std::vector<std::size_t> used_;
    std::size_t count_ = 0;
};

// A DOS name in a fixed field: up to 12 bytes, NUL-padded, so that names
// compare as two words.
struct dos_field {
    char name[12];
    std::string_view view() const;
};
bool operator<(const dos_field& a, const dos_field& b);
dos_field make_field(std::string_view dos);

// The aliases given in one directory: a record for each (the alias and
// where its host name is kept) and one open-addressing index that finds a
// record by its host name and by its alias alike.
class alias_book {
public:
    alias_book() = default;
    ~alias_book();
    // Not moved: the thread that indexes a book meanwhile holds it.
    alias_book(const alias_book&) = delete;
    alias_book& operator=(const alias_book&) = delete;
    // The alias of a host name, the host name of an alias; empty when none.
    std::string_view alias_of(std::string_view host) const;
    std::string_view host_of(std::string_view alias) const;
    bool taken(std::string_view alias) const { return !host_of(alias).empty(); }
    // Gives alias to host, a copy of the name kept; the stem's next number
    // passes the alias's (an empty stem leaves it to the caller).
    void give(std::string_view host, std::string_view alias, const std::string& stem);
    // The same for a name of a listing that gives many aliases: the book
    // keeps a share of the listing's names; the caller notes the next number.
    void give(const std::shared_ptr<const name_arena>& names, name_arena::ref at, std::string_view alias);
    // The same, left out of the index for now: for a stem that is alone
    // (below), whose new numbers the index need not be asked about. The
    // book indexes them when next asked, or meanwhile on a thread of its own
    // from index_later.
    void give_unindexed(const std::shared_ptr<const name_arena>& names, name_arena::ref at, std::string_view alias);
    void index_later();
    // The stem's numbers go on from n at least.
    void note_next(const std::string& stem, unsigned n);
    // Whether no alias given can equal a new one of the stem (no other stem
    // with its extension has aliases here).
    bool alone(const std::string& stem, const std::string& ext) const;
    // Asks early for the index's memory of a key to be looked up soon.
    void prefetch(bool by_alias, std::string_view key) const;
    // Room for more records without growing the index on the way.
    void reserve(std::size_t more);
    unsigned next_number(const std::string& stem) const;
    std::size_t size() const { return records_.size(); }
    // Calls f(host, alias) for every alias given, in the order given.
    template <class F>
    void each(F&& f) const {
        for (std::size_t i = 0; i < records_.size(); ++i) f(host_at(i), records_[i].alias.view());
    }

private:
    struct record {
        dos_field alias;
        name_arena::ref host;
    };
    // Records from first on keep their host names in names.
    struct segment {
        std::size_t first;
        std::shared_ptr<const name_arena> names;
    };
    std::string_view host_at(std::size_t i) const;
    void add(const std::shared_ptr<const name_arena>& names, name_arena::ref at, std::string_view alias,
             const std::string& stem);
    void index(std::uint32_t rec) const;
    // Every record in the index.
    void settle() const;
    long find(bool by_alias, std::string_view key) const;

    mapped_vector<record> records_;
    std::vector<segment> segments_;
    std::shared_ptr<name_arena> own_;     // names given one at a time
    // The index, filled lazily: records from indexed_ on are not in it yet
    // (indexing_ may be putting them in).
    mutable mapped_vector<std::uint32_t> slots_;  // record + 1, six bits of hash, alias or host; 0 free
    mutable std::size_t indexed_ = 0;
    mutable std::thread indexing_;
    std::unordered_map<std::string, unsigned> next_;  // stem -> next number to try
    std::unordered_map<std::string, unsigned> stems_by_ext_;  // stems of next_ by extension
};

// Every alias the machine gave, by host directory.
struct alias_books {
    std::map<std::string, alias_book> by_dir;
};
// The machine's (host/dos_machine.h holds it).
alias_books& machine_aliases();

struct dir_entry {
    std::string host;  // name on the host, UTF-8
    std::string dos;   // 8.3 name or alias, code page 866, upper case
};

// The entries a directory shows: fixed records in DOS name order, each
// naming its host name in the directory's names.
struct dos_table {
    struct record {
        dos_field dos;
        name_arena::ref host;
        std::uint32_t order;  // the name's place among the names as read
    };
    std::shared_ptr<const name_arena> names;
    mapped_vector<record> records;
    std::string_view host(std::size_t i) const { return names->at(records[i].host); }
    std::string_view dos(std::size_t i) const { return records[i].dos.view(); }
    std::size_t size() const { return records.size(); }
};

// Facts about every name of a directory that the rule needs: the 8.3 forms
// holding a '~' (no alias may equal one).
struct name_facts {
    std::unordered_set<std::string> tilde_forms;
};

// Every name of the directory dir given its DOS name, in DOS name order:
// aliases from the book first, then their own 8.3 forms, new aliases to
// the rest in host name order within each stem, the names beginning with a
// dot after the others.
dos_table name_entries(const std::string& dir, const std::shared_ptr<const name_arena>& names);
// The same, the names handed in as they are read (from another thread than
// the one that made it, while nothing else touches the machine's aliases).
class name_sorting {
public:
    name_sorting(const std::string& dir, std::size_t expected);
    ~name_sorting();
    name_sorting(const name_sorting&) = delete;
    name_sorting& operator=(const name_sorting&) = delete;
    // The order-th name read.
    void add(name_arena::ref r, std::string_view name, std::uint32_t order);
    // Every name is in: the table.
    dos_table finish(const std::shared_ptr<const name_arena>& names);

private:
    struct state;
    std::unique_ptr<state> s_;
};

// The DOS name of one host name of dir that was not among the kept ones,
// given now when it needs an alias. same_form is how many names of the
// directory, this one included, share its upper 8.3 form.
std::string dos_name_for(const std::string& dir, const std::string& host, unsigned same_form,
                         const std::unordered_set<std::string>& tilde_forms);

// The host name an alias was given to in dir; empty when none.
std::string host_of_alias(const std::string& dir, const std::string& alias);

// The DOS name of a host name when the host name is itself a valid 8.3 name
// (upper-cased, code page 866); empty when it needs an alias.
std::string plain_dos_name(std::string_view host_utf8);

// The book as lines of the machine's state ("alias" dir host alias), and
// one line back; false when it is not a book line.
void alias_lines(std::vector<state_line>& out);
bool take_alias_line(const state_line& line);

}  // namespace bp::dosfs

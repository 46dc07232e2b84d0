// The DOS names of a directory's host names. A valid 8.3 name that no other
// name of the directory shares in any case is its own DOS name; every other
// name gets an alias NAME~N.EXT. An alias never moves: once given to a host
// name it names that host name, in that directory, for as long as the
// machine runs, whatever else appears or goes, and it is never given to
// another name. The book of given aliases travels with the machine's state,
// so that the command interpreter sees the same aliases.
//
// A directory of a million names shows only its first entries, so only the
// names kept get aliases: the book then holds what was handed out, not every
// name ever read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/dos/state_line.h"

namespace bp::dosfs {

// The aliases given in one directory.
struct alias_book {
    struct sv_hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::string, sv_hash, std::equal_to<>> alias_of;  // host -> alias
    std::unordered_map<std::string, std::string> host_of;                              // alias -> host
    std::unordered_map<std::string, unsigned> next;  // stem -> next number to try

    void give(const std::string& host, const std::string& alias, const std::string& stem);
    bool taken(const std::string& alias) const { return host_of.count(alias) != 0; }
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

// Names as they stream out of a directory: their bytes in blocks of a
// megabyte, each name NUL-terminated, so that a big directory costs no
// allocation per name and no copy as it grows.
class name_arena {
public:
    using ref = std::uint32_t;
    ref add(std::string_view name);
    std::string_view at(ref r) const;
    std::size_t size() const { return count_; }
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

// The entries a directory shows: one block of host-name bytes and fixed
// records, in DOS name order.
struct dos_table {
    struct record {
        std::uint32_t host;      // offset of the host name in bytes
        std::uint16_t host_len;
        char dos[13];            // NUL-terminated
    };
    std::vector<char> bytes;
    std::vector<record> records;
    std::string_view host(std::size_t i) const { return {bytes.data() + records[i].host, records[i].host_len}; }
    const char* dos(std::size_t i) const { return records[i].dos; }
    std::size_t size() const { return records.size(); }
};

// Facts about every name of a directory that the rule needs although most
// names are dropped: the 8.3 forms holding a '~' (no alias may equal one)
// and the forms that two or more names share in any case (case twins).
struct name_facts {
    std::unordered_set<std::string> tilde_forms;
    std::unordered_set<std::string> twin_forms;
};
name_facts scan_names(const name_arena& names);

// The first keep entries of the directory dir in DOS name order, given
// their DOS names: aliases from the book first, new aliases to the kept
// names only, in host name order within each stem. hidden chooses the names
// beginning with a dot or the others, so that dot files never crowd out
// what the panel shows.
dos_table select_dos_names(const std::string& dir, const name_arena& names, const name_facts& facts,
                           std::size_t keep, bool hidden);
// Every name of a set, in DOS name order (the same rule with nothing left out).
std::vector<dir_entry> assign_dos_names(const std::string& dir, std::vector<std::string> host_names);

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

// The books in the machine's state and the look-ups of one alias: each
// alias a line of its own, taken back only in the form the book makes it.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "host/names/alias_rule.h"
#include "host/names/dos_aliases.h"
#include "host/names/dos_name_rules.h"
#include "host/text/cp866_text.h"

namespace bp::dosfs {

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

// The DOS names of any set of host names in a directory, read again as the
// directory changes. The input is rounds of names: a NUL ends a round, '/'
// ends a name (no host name holds either). Properties, each round:
// - every DOS name is a valid 8.3 name in upper case, and no two are equal;
// - each DOS name, in upper or lower case, finds its own host name, and so
//   does the host name typed in full where code page 866 can spell it;
// - aliases never move: a host name keeps the alias it was given in an
//   earlier round, and an alias once given never names another host name.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dos_name_form.h"
#include "fuzz_check.h"
#include "host/text/cp866_text.h"
#include "host/dos/dos_machine.h"
#include "host/names/dos_names.h"

namespace {

using namespace bp::dosfs;

const std::string dir = "/fuzz/names";

std::vector<std::vector<std::string>> rounds_of(std::string_view s) {
    std::vector<std::vector<std::string>> rounds(1);
    std::string name;
    auto end_name = [&] {
        if (!name.empty() && name != "." && name != ".." &&
            std::find(rounds.back().begin(), rounds.back().end(), name) == rounds.back().end())
            rounds.back().push_back(name);
        name.clear();
    };
    for (char c : s) {
        if (c == '/' || c == 0) end_name();
        else name += c;
        if (c == 0 && rounds.size() < 4) rounds.emplace_back();
    }
    end_name();
    return rounds;
}

// The listing as the directory reader makes it.
dir_listing list(const std::vector<std::string>& hosts) {
    auto names = std::make_shared<name_arena>();
    for (const std::string& h : hosts) names->add(h);
    dir_listing out;
    out.table = name_entries(dir, names);
    out.complete = out.size() == hosts.size();
    return out;
}

// Whether typed reads as a DOS name of the listing other than own (DOS
// drops a last dot).
bool names_a_listed_dos_name(const dir_listing& listing, const std::string& typed, const std::string& own) {
    std::string key = upper_866(typed);
    if (key.size() > 1 && key.back() == '.') key.pop_back();
    if (key == own) return false;
    for (std::size_t i = 0; i < listing.size(); ++i)
        if (key == listing.dos(i)) return true;
    return false;
}

std::string lower_ascii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 8192) return 0;
    reset_machine();
    std::map<std::string, std::string> alias_of, host_of;  // given so far
    for (const auto& hosts : rounds_of({reinterpret_cast<const char*>(data), size})) {
        dir_listing listing = list(hosts);
        FUZZ_CHECK(listing.complete);
        std::set<std::string> dos_names;
        for (std::size_t i = 0; i < listing.size(); ++i) {
            std::string host(listing.host(i)), dos(listing.dos(i));
            FUZZ_CHECK(fuzz::valid_8_3(dos));
            FUZZ_CHECK(dos_names.insert(dos).second);
            for (const std::string& typed : {dos, lower_ascii(dos)}) {
                name_lookup found = find_entry(dir, listing, typed);
                FUZZ_CHECK(found.found && found.host == host);
            }
            // Typed in full, where no DOS name of the directory reads the
            // same: a DOS name, an alias above all, is found first.
            std::string host_866;
            if (bp::utf8_to_cp866(host, host_866) && bp::cp866_to_utf8(host_866) == host &&
                !names_a_listed_dos_name(listing, host_866, dos)) {
                name_lookup found = find_entry(dir, listing, host_866);
                FUZZ_CHECK(found.found && found.host == host);
            }
            if (auto a = alias_of.find(host); a != alias_of.end()) FUZZ_CHECK(dos == a->second);
            if (auto h = host_of.find(dos); h != host_of.end()) FUZZ_CHECK(host == h->second);
            if (dos != plain_dos_name(host)) {
                alias_of[host] = dos;
                host_of[dos] = host;
            }
        }
    }
    return 0;
}

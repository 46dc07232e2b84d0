// Which host entry a name typed on a command line means. A typed name is
// either exactly a host name of the directory it refers to, which then means
// that entry and never its case twin, or a DOS form of one (any case, an
// alias), which means the entry the DOS personality binds it to.
#pragma once
#include <string>

namespace bp {

struct typed_name {
    enum { none, entry, stale } kind = none;
    std::string host;  // host path of the entry, when kind is entry
};

// word: UTF-8 as typed, perhaps with a DOS path before the name ("SUB\x",
// "C:\TOOLS\X", ".\run.sh"). stale: a DOS name the search handed out for an
// entry that has gone or been replaced since; it names nothing safely.
typed_name typed_entry(const std::string& word);

// A DOS name the listing handed out, read the DOS way only: the entry it is
// bound to (any case, an alias), stale when that has gone or been replaced.
typed_name listed_entry(const std::string& word);

// A word whose name (after any DOS path) is an alias the listing handed out
// in that directory: as listed_entry. Any other word, an exact host name
// among them, is none.
typed_name typed_alias(const std::string& word);

// True when the word carries a path or a drive before its name.
bool has_dos_path(const std::string& word);

}  // namespace bp

// The interpreter's words checked against the host shell itself, over a
// generated table of typed lines (seeded, so every run is the same): typed
// words in every quoting form, with bound words (names Ctrl-Enter put
// there, aliases typed) of hostile names spliced in anywhere a user can
// type them. Each line runs twice through /bin/sh with a printer of its
// arguments: once as the interpreter makes it, once as typed with a plain
// stand-in word where each bound word is. The arguments must be the same,
// the stand-in replaced by the entry's host name: the typed words as the
// shell splits the typed text, each bound word its name and nothing read
// out of it.
//
// BP_SPLIT_LINES sets how many lines (a few seconds' worth by default);
// BP_SPLIT_SEED another seed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "command/host_line.h"
#include "host/text/cp866_text.h"
#include "host/drives/dos_drives.h"
#include "host/programs/entry_words.h"
#include "pc/dos.h"
#include "temp_drive.h"

namespace bp::test {
namespace {

constexpr char arg_end = '\001', line_end = '\002';
const std::string printer = "printf '%s\\001' ";

struct bound_name {
    std::string host;  // the host name
    std::string word;  // what stands on the line for it (its DOS name)
    bool alias;        // a plain alias of the listing: typed as a word of its own, it names the entry too
};

// One generated line: as the interpreter gets it, and as typed with stand-ins.
struct case_line {
    std::string line, typed;
    std::vector<word_span> spans;
    std::vector<std::string> names;  // what each stand-in stands for, in the shell's words
};

class generator {
public:
    generator(unsigned seed, const std::vector<bound_name>& names) : rng_(seed), names_(names) {}

    case_line next() {
        case_line c;
        c.line = c.typed = printer;
        int words = pick(1, 4);
        for (int w = 0; w < words; ++w) {
            put(c, std::string(static_cast<std::size_t>(pick(1, 2)), ' '));
            word(c);
        }
        return c;
    }

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    char one_of(const std::string& set) { return set[static_cast<std::size_t>(pick(0, static_cast<int>(set.size()) - 1))]; }

    void put(case_line& c, const std::string& text) {
        c.line += text;
        c.typed += text;
    }

    // A bound word here: the name on the line, a stand-in in the typed text.
    void bound(case_line& c, const bound_name& n, bool word_start) {
        c.spans.push_back({c.line.size(), n.word.size()});
        c.line += n.word;
        std::string stand_in = "Qz" + std::to_string(c.names.size()) + "zQ";
        c.typed += stand_in;
        c.names.push_back(word_start && n.host[0] == '-' ? "./" + n.host : n.host);
    }

    const bound_name& any_name() { return names_[static_cast<std::size_t>(pick(0, static_cast<int>(names_.size()) - 1))]; }

    std::string text(const std::string& set, int max) {
        std::string s;
        for (int n = pick(0, max); n > 0; --n) s += one_of(set);
        return s;
    }

    void word(case_line& c) {
        // A typed alias alone is a word the interpreter reads as its entry.
        if (pick(0, 9) == 0) {
            std::vector<const bound_name*> aliases;
            for (const bound_name& n : names_)
                if (n.alias) aliases.push_back(&n);
            if (!aliases.empty()) {
                const bound_name& n = *aliases[static_cast<std::size_t>(pick(0, static_cast<int>(aliases.size()) - 1))];
                std::string stand_in = "Qz" + std::to_string(c.names.size()) + "zQ";
                c.line += n.word;
                c.typed += stand_in;
                c.names.push_back(n.host[0] == '-' ? "./" + n.host : n.host);
                return;
            }
        }
        bool literal = false;  // something literal stands before in this word
        for (int parts = pick(1, 4); parts > 0; --parts) {
            switch (pick(0, 5)) {
            case 0: {  // plain letters
                std::string s = text("abcxyz019_.,+=%@:-", 3);
                if (s.empty()) s = "p";
                put(c, s);
                literal = true;
                break;
            }
            case 1: {  // a backslash and what it escapes
                put(c, std::string("\\") + one_of(" '\"\\$`;&|<>(){}*?#~"));
                literal = true;
                break;
            }
            case 2:  // a bound word, with or without a backslash before it
                if (pick(0, 3) == 0) put(c, "\\");
                bound(c, any_name(), !literal);
                literal = true;
                break;
            case 3: {  // single quotes, perhaps around a bound word
                std::string inner = " ab\"\\$`;&|<>(){}*?#~!";
                std::string before = text(inner, 3);
                put(c, "'" + before);
                bool name = pick(0, 1);
                if (name) bound(c, any_name(), !literal && before.empty());
                std::string after = text(inner, 3);
                put(c, after + "'");
                // Empty quotes give the word no character.
                literal = literal || name || !before.empty() || !after.empty();
                break;
            }
            default: {  // double quotes, perhaps around a bound word, a backslash before it
                std::string before = dq_text();
                put(c, "\"" + before);
                bool name = pick(0, 1);
                if (name) {
                    // Inside double quotes a backslash before a letter is itself.
                    bool backslash = pick(0, 3) == 0;
                    if (backslash) put(c, "\\");
                    bound(c, any_name(), !literal && before.empty() && !backslash);
                }
                std::string after = dq_text();
                put(c, after + "\"");
                literal = literal || name || !before.empty() || !after.empty();
                break;
            }
            }
        }
    }

    // Text inside double quotes, its specials escaped.
    std::string dq_text() {
        std::string s;
        for (int n = pick(0, 3); n > 0; --n) {
            char ch = one_of(" ab'\"\\$`;&|<>(){}*?#~!");
            if (ch == '"' || ch == '\\' || ch == '$' || ch == '`') s += '\\';
            s += ch;
        }
        return s;
    }

    std::mt19937 rng_;
    const std::vector<bound_name>& names_;
};

// Runs the lines through /bin/sh in dir; each line's arguments.
std::vector<std::vector<std::string>> shell_arguments(const std::vector<std::string>& lines, const std::string& dir,
                                                      std::string& failure) {
    std::string script = dir + "/.script";
    {
        std::ofstream out(script, std::ios::binary);
        for (const std::string& l : lines) out << l << "\nprintf '\\002'\n";
    }
    std::FILE* p = ::popen(("cd '" + dir + "' && /bin/sh .script 2>&1").c_str(), "r");
    std::string text;
    char buf[65536];
    for (std::size_t n; p && (n = std::fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
    int status = p ? ::pclose(p) : -1;
    ::unlink(script.c_str());
    std::vector<std::vector<std::string>> out(1);
    std::string arg;
    for (char ch : text) {
        if (ch == arg_end) {
            out.back().push_back(arg);
            arg.clear();
        } else if (ch == line_end) {
            if (!arg.empty()) failure = "stray output: " + arg;
            arg.clear();
            out.emplace_back();
        } else {
            arg += ch;
        }
    }
    out.pop_back();
    if (status != 0 || out.size() != lines.size()) failure = "the shell said: " + text.substr(0, 400);
    return out;
}

std::string shown(const std::vector<std::string>& args) {
    std::string s;
    for (const std::string& a : args) s += "[" + a + "]";
    return s;
}

// Host names a hostile user could give: shell syntax, quotes, backslashes,
// blanks, a leading dash, letters outside ASCII.
std::vector<std::string> hostile_names(std::mt19937& rng, int count) {
    std::vector<std::string> names = {"$(id)", "`id`", "it's", "a\"b", "-rf", "x\\y", "$(touch PWNED)", "a b",
                                      "${HOME}", "';id;'", "\"$(id)\"", "!x", "~user", "*", "Файл", "a\\", "-"};
    const std::string set = "abXY19 '\"\\$`;&|<>(){}[]*?!#~=%^,.-_+@:";
    std::uniform_int_distribution<int> len(1, 12), ch(0, static_cast<int>(set.size()) - 1);
    while (static_cast<int>(names.size()) < count) {
        std::string n;
        for (int k = len(rng); k > 0; --k) n += set[static_cast<std::size_t>(ch(rng))];
        if (n[0] != '.' && n.find_first_not_of(' ') != std::string::npos) names.push_back(n);
    }
    return names;
}

long setting(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

TEST(SplitterAgainstTheShell, BoundWordsArriveAsTheirNamesAndTypedWordsAsTheShellSplitsThem) {
    const long lines = setting("BP_SPLIT_LINES", 8000);
    const unsigned seed = static_cast<unsigned>(setting("BP_SPLIT_SEED", 1));
    temp_dir c;
    std::mt19937 name_rng(seed);
    for (const std::string& n : hostile_names(name_rng, 60)) c.file(n, "x");
    mount_drives({&c}, c.path());
    std::vector<bound_name> names;
    ffblk f;
    for (int r = findfirst("*.*", &f, 0x37); r == 0; r = findnext(&f)) {
        std::string host;
        if (f.ff_attrib & FA_DIREC || !dos_host_path(f.ff_name, host)) continue;
        std::string word = cp866_to_utf8(f.ff_name);
        // An alias typed by hand is the interpreter's word only where the
        // shell reads it as one word (no "&", "(", "`" in it).
        std::string name = host.substr(host.rfind('/') + 1), upper = name;
        for (char& ch : upper)
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        bool alias = word != upper && word.find('~') != std::string::npos &&
                     word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_~-@%^.") == std::string::npos;
        names.push_back({name, word, alias});
    }
    ASSERT_GE(names.size(), 40u);

    generator gen(seed, names);
    long checked = 0, bound_words = 0;
    while (checked < lines) {
        std::vector<case_line> batch;
        std::vector<std::string> made, typed;
        for (int k = 0; k < 5000 && checked + static_cast<long>(batch.size()) < lines; ++k) {
            case_line cl = gen.next();
            std::vector<word_span> spans = entry_words_of(entry_words_text(cl.spans), cl.line);
            command::host_line h = command::make_host_line(cl.line, spans);
            ASSERT_TRUE(h.ok) << cl.line << ": " << h.error;
            made.push_back(h.text);
            typed.push_back(cl.typed);
            batch.push_back(std::move(cl));
        }
        std::string failure;
        auto want = shell_arguments(typed, c.path(), failure);
        ASSERT_EQ(failure, "") << "typed lines of the batch";
        auto got = shell_arguments(made, c.path(), failure);
        ASSERT_EQ(failure, "") << "lines as made";
        for (std::size_t i = 0; i < batch.size(); ++i) {
            std::vector<std::string> expect = want[i];
            for (std::string& a : expect)
                for (std::size_t k = 0; k < batch[i].names.size(); ++k) {
                    std::string stand_in = "Qz" + std::to_string(k) + "zQ";
                    for (std::size_t at; (at = a.find(stand_in)) != std::string::npos;)
                        a.replace(at, stand_in.size(), batch[i].names[k]);
                }
            std::string spans;
            for (const word_span& w : batch[i].spans) spans += " " + batch[i].line.substr(w.start, w.len);
            ASSERT_EQ(shown(got[i]), shown(expect)) << "line:  " << batch[i].line << "\ntyped: " << batch[i].typed
                                                    << "\nmade:  " << made[i] << "\nbound:" << spans;
            bound_words += static_cast<long>(batch[i].names.size());
        }
        checked += static_cast<long>(batch.size());
    }
    EXPECT_FALSE(c.exists("PWNED"));
    std::printf("%ld lines, %ld bound words, seed %u: all as the shell splits the typed text\n", checked,
                bound_words, seed);
}

}  // namespace
}  // namespace bp::test

// A name Ctrl-Enter put on the line stays one quoted word of its own
// wherever the user put it: inside the user's double or single quotes,
// after a backslash or a "$" typed before it, glued to typed text. Names
// that are shell syntax ("$(id)", "`id`") never run anything; a place where
// the shell would read the name's text again is refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>

#include "command/host_line.h"
#include "host/drives/dos_drives.h"
#include "host/dos/machine_state.h"
#include "host/programs/entry_words.h"
#include "in_language.h"
#include "interpreter_run.h"
#include "pc/dos.h"
#include "temp_drive.h"

namespace bp::test {
namespace {

class BoundWordsInQuotes : public ::testing::Test {
protected:
    test::in_language english{language::english};
    void SetUp() override {
        ASSERT_FALSE(interpreter_program().empty()) << "run through ctest";
        for (const char* name : {"$(id)", "`id`", "it's", "a\"b", "-rf"}) c.file(name, "x\n");
        mount_drives({&c}, c.path());
        ffblk f;
        for (int r = findfirst("*.*", &f, 0x37); r == 0; r = findnext(&f)) {
            std::string h;
            if (dos_host_path(f.ff_name, h)) dos_of[h.substr(h.rfind('/') + 1)] = lower(f.ff_name);
        }
        state = c.path() + ".state";
    }
    void TearDown() override { ::unlink(state.c_str()); }

    static std::string lower(std::string s) {
        for (char& ch : s)
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        return s;
    }

    temp_dir c;
    std::string state;
    std::map<std::string, std::string> dos_of;  // host name -> the word Ctrl-Enter puts there
};

// The lines as the shell hands them over: typed text with the entry's name
// spliced in at the span given.
TEST_F(BoundWordsInQuotes, TheNameIsOneWordWhateverQuotesSurroundIt) {
    const std::string p = "printf '[%s]' ";  // one bracketed line a word
    struct row {
        std::string what, before, host, after;
        std::string out;    // what printf prints; empty: the line is refused
    } rows[] = {
        {"inside typed double quotes", "\"", "$(id)", " \"", "[$(id) ]"},
        {"backquotes inside typed double quotes", "\"", "`id`", "\"", "[`id`]"},
        {"inside typed single quotes, glued", "a'", "$(id)", "'", "[a$(id)]"},
        {"a quote in the name inside single quotes", "'", "it's", "'", "[it's]"},
        {"a double quote in the name inside double quotes", "\"x", "a\"b", "y\"", "[xa\"by]"},
        {"after a typed backslash", "\\", "$(id)", "", "[$(id)]"},
        {"after a typed backslash inside double quotes", "\"\\", "$(id)", "\"", "[\\$(id)]"},
        {"after a typed dollar", "$", "$(id)", "", "[$$(id)]"},
        {"after a typed dollar inside double quotes", "\"$", "`id`", "\"", "[$`id`]"},
        {"glued between typed words", "x", "$(id)", "y", "[x$(id)y]"},
        {"an option's name inside quotes", "\"", "-rf", "\"", "[./-rf]"},
        {"an option's name glued after text", "a", "-rf", "", "[a-rf]"},
        {"in a typed comment", "# ", "$(id)", "", "[]"},
        {"inside a typed command substitution", "\"$(echo ", "$(id)", ")\"", ""},
        {"inside typed backquotes", "`echo ", "$(id)", "`", ""},
        {"inside a typed parameter expansion", "${x:-", "`id`", "}", ""},
        {"after quotes that some shells read with escapes", "$'a\\' ", "$(id)", "'", ""},
    };
    for (const row& r : rows) {
        const std::string& name = dos_of[r.host];
        ASSERT_FALSE(name.empty()) << r.host;
        std::string line = p + r.before + name + r.after;
        std::string spans = entry_words_text({{p.size() + r.before.size(), name.size()}});
        SCOPED_TRACE(r.what + ": " + line);
        command::host_line got = command::make_host_line(line, entry_words_of(spans, line));
        EXPECT_EQ(got.ok, !r.out.empty()) << got.text << got.error;
        interpreter_run run = run_interpreter(line, state, dos_state_save(), 0, spans);
        EXPECT_EQ(run.out.find("uid="), std::string::npos) << run.out;
        if (r.out.empty()) {
            EXPECT_NE(run.out.find("nothing was run"), std::string::npos) << run.out;
            EXPECT_NE(run.status, 0);
        } else {
            EXPECT_EQ(run.out, r.out) << got.text;
            EXPECT_EQ(run.status, 0);
        }
    }
    EXPECT_EQ(c.names(), (std::vector<std::string>{"$(id)", "-rf", "`id`", "a\"b", "it's"}));
}

// A name whose entry has gone since it was listed names nothing inside
// quotes either.
TEST_F(BoundWordsInQuotes, AGoneEntryInsideQuotesRefusesTheLine) {
    ASSERT_EQ(dos_of["$(id)"], "$(id)");
    ::unlink((c / "$(id)").c_str());
    std::string line = "cat \"$(id)\"";
    command::host_line got = command::make_host_line(line, entry_words_of("5+5", line));
    EXPECT_FALSE(got.ok);
    EXPECT_NE(got.error.find("has gone"), std::string::npos) << got.error;
}

}  // namespace
}  // namespace bp::test

#include "command/host_line.h"

#include <cstdlib>
#include <string_view>
#include <vector>

#include "host/drives/dos_drives.h"
#include "host/programs/programs.h"
#include "command/typed_names.h"
#include "host/text/command_texts.h"
#include "host/files/file_copy.h"
#include "pc/dos.h"
#include "pc/dos_path.h"
#include "pc/format.h"
#include "pc/process.h"

namespace bp::command {

namespace {

// Where a bound word stands in the typed text, as the host shell reads it.
enum class quoting { none, double_quotes, single_quotes };

// A stretch of one word: typed text, or a bound word (Ctrl-Enter).
struct segment {
    std::string text;
    bool entry = false;
    quoting inside = quoting::none;  // for an entry: the user's quotes around it
    bool word_start = false;         // for an entry: nothing literal before it in its word
};

// One word of the line as the host shell splits it, with the blanks before it.
struct piece {
    std::string blanks;
    std::string word;  // its typed text, when it holds no entry's word
    std::vector<segment> parts;
    bool quoted = false;  // the user quoted or escaped in it: the shell's reading stands
    bool entry = false;   // the word is one entry's word, standing alone
    bool mixed = false;   // an entry's word glued to typed text or inside typed quotes
};

bool blank(char c) { return c == ' ' || c == '\t'; }

// The host shell's reading of the typed text, as far as it decides what a
// bound word becomes: the quotes and nesting it stands in, and where words
// end. A bound word inside anything deeper than one pair of the user's
// quotes (a command substitution, backquotes, a parameter expansion) is
// refused: there the shell reads its text again.
class line_reader {
public:
    line_reader(const std::string& line, const std::vector<word_span>& entries) : line_(line), entries_(entries) {}

    bool read(std::vector<piece>& out, std::string& problem);

private:
    enum class nest { double_quotes, single_quotes, backquotes, command, parameter };
    struct level {
        nest kind;
        int parens = 0;  // open "(" inside a command substitution
    };

    bool top() const { return stack_.empty(); }
    void typed(char c);
    bool bound(const word_span& w, std::string& problem);
    void end_word();
    segment& typed_part();

    const std::string& line_;
    const std::vector<word_span>& entries_;
    std::vector<level> stack_;
    std::vector<piece> pieces_;
    piece cur_;
    bool in_word_ = false, escape_ = false, comment_ = false, bare_dollar_ = false;
    bool literal_ = false;  // the word so far holds a character of its own, not only quotes
    bool ansi_quotes_ = false;
};

segment& line_reader::typed_part() {
    if (cur_.parts.empty() || cur_.parts.back().entry) cur_.parts.push_back({});
    return cur_.parts.back();
}

void line_reader::end_word() {
    if (in_word_) pieces_.push_back(std::move(cur_));
    cur_ = piece{};
    in_word_ = literal_ = false;
}

void line_reader::typed(char c) {
    if (!in_word_ && !comment_ && blank(c) && top()) {
        cur_.blanks += c;
        return;
    }
    if (in_word_ && !comment_ && !escape_ && blank(c) && top()) {
        end_word();
        cur_.blanks += c;
        return;
    }
    if (!in_word_ && top() && c == '#') comment_ = true;  // the rest of the line is the shell's comment
    in_word_ = true;
    typed_part().text += c;
    bool was_dollar = bare_dollar_;
    bare_dollar_ = false;
    if (comment_) return;
    if (escape_) {
        escape_ = false;
        literal_ = true;
        return;
    }
    nest here = top() ? nest::command : stack_.back().kind;
    if (here == nest::single_quotes) {
        if (c == '\'') stack_.pop_back();
        else literal_ = true;
        return;
    }
    bool quote_mark = c == '\\' || c == '"' || (c == '\'' && here != nest::double_quotes);
    if (!quote_mark) literal_ = true;
    if (c == '\'' || c == '"' || c == '`' || (was_dollar && (c == '(' || c == '{'))) cur_.quoted = true;
    switch (c) {
    case '\\': escape_ = true; return;  // also a DOS path's separator: the word is still looked up
    case '"':
        if (here == nest::double_quotes) stack_.pop_back();
        else stack_.push_back({nest::double_quotes});
        return;
    case '\'':
        if (here == nest::double_quotes) return;
        // "$'": quotes with escapes in some shells, plain ones in others; a
        // bound word anywhere after it is not risked.
        if (was_dollar) ansi_quotes_ = true;
        stack_.push_back({nest::single_quotes});
        return;
    case '`':
        if (here == nest::backquotes) stack_.pop_back();
        else stack_.push_back({nest::backquotes});
        return;
    case '$': bare_dollar_ = true; return;
    case '(':
        if (was_dollar) stack_.push_back({nest::command});
        else if (!top() && here == nest::command) ++stack_.back().parens;
        return;
    case ')':
        if (!top() && here == nest::command && stack_.back().parens-- == 0) stack_.pop_back();
        return;
    case '{':
        if (was_dollar) stack_.push_back({nest::parameter});
        return;
    case '}':
        if (!top() && here == nest::parameter) stack_.pop_back();
        return;
    default: return;
    }
}

// A bound word where the user put it; the backslash or "$" typed just
// before it is the user's text, never a part of the name's reading.
bool line_reader::bound(const word_span& w, std::string& problem) {
    std::string name = line_.substr(w.start, w.len);
    quoting inside = quoting::none;
    if (ansi_quotes_) {
        problem = name;
        return false;
    }
    if (!top()) {
        nest kind = stack_.back().kind;
        if (stack_.size() > 1 || (kind != nest::double_quotes && kind != nest::single_quotes)) {
            problem = name;
            return false;
        }
        inside = kind == nest::double_quotes ? quoting::double_quotes : quoting::single_quotes;
    }
    if (!cur_.parts.empty() && !cur_.parts.back().entry) {
        std::string& before = cur_.parts.back().text;
        // An escaping backslash escapes the name's first letter, which
        // means itself: outside quotes it goes; inside double quotes it
        // stays a backslash, as before a letter.
        if (escape_ && inside == quoting::none) before.pop_back();
        else if (escape_) {
            before += '\\';
            literal_ = true;
        }
        // "$" before the name stays a "$": it expands nothing.
        else if (bare_dollar_ && inside != quoting::single_quotes) before.insert(before.size() - 1, 1, '\\');
    }
    in_word_ = true;
    cur_.parts.push_back({name, true, inside, !literal_});
    escape_ = bare_dollar_ = false;
    literal_ = true;
    return true;
}

bool line_reader::read(std::vector<piece>& out, std::string& problem) {
    // A line break would end a comment the reading above runs on to the end.
    if (!entries_.empty())
        for (char c : line_)
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
                problem = line_;
                return false;
            }
    std::size_t next = 0;
    for (std::size_t i = 0; i < line_.size();) {
        if (next < entries_.size() && entries_[next].start == i && !comment_) {
            if (!bound(entries_[next], problem)) return false;
            i += entries_[next++].len;
            continue;
        }
        while (next < entries_.size() && entries_[next].start <= i) ++next;
        typed(line_[i++]);
    }
    end_word();
    for (piece& p : pieces_) {
        std::size_t entries = 0;
        for (const segment& s : p.parts) {
            entries += s.entry;
            if (!s.entry) p.word += s.text;
        }
        p.entry = entries == 1 && p.parts.size() == 1 && p.parts[0].inside == quoting::none;
        p.mixed = entries > 0 && !p.entry;
        if (p.entry) p.word = p.parts[0].text;
    }
    out = std::move(pieces_);
    return true;
}

bool one_of(std::string_view w, std::initializer_list<std::string_view> set) {
    for (std::string_view s : set)
        if (w == s) return true;
    return false;
}

// Operators after which the next word is a command word.
bool control_operator(std::string_view w) {
    return one_of(w, {"|", "||", "&&", ";", "&", ";;", "(", ")", "|&"});
}

// A redirection such as ">", ">>", "2>", "2>&1", "<&-": its target, if it
// is not glued to it, is the next word.
bool redirection(std::string_view w, bool& target_follows) {
    std::size_t i = 0;
    while (i < w.size() && w[i] >= '0' && w[i] <= '9') ++i;
    std::string_view op = w.substr(i);
    if (one_of(op, {">", ">>", "<", "<<", ">|", "<>", "&>", "&>>", ">&", "<&"})) {
        target_follows = true;
        return true;
    }
    if ((op.rfind(">&", 0) == 0 || op.rfind("<&", 0) == 0) && op.size() > 2) {
        std::string_view fd = op.substr(2);
        for (char c : fd)
            if (!(c >= '0' && c <= '9') && c != '-') return false;
        target_follows = false;
        return true;
    }
    return false;
}

// Reserved words after which a command word follows.
bool opens_command(std::string_view w) { return one_of(w, {"if", "then", "else", "elif", "do", "while", "until", "!", "{"}); }

bool host_builtin(std::string_view w) {
    return one_of(w, {":", ".", "[", "alias", "bg", "break", "cd", "command", "continue", "echo", "eval", "exec",
                      "exit", "export", "false", "fg", "getopts", "hash", "jobs", "kill", "local", "printf", "pwd",
                      "read", "readonly", "return", "set", "shift", "test", "times", "trap", "true", "type",
                      "ulimit", "umask", "unalias", "unset", "wait", "fi", "done", "esac", "}", "for", "case", "in"});
}

bool assignment(std::string_view w) {
    std::size_t eq = w.find('=');
    if (eq == 0 || eq == std::string_view::npos) return false;
    for (std::size_t i = 0; i < eq; ++i) {
        char c = w[i];
        bool ok = c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (i > 0 && c >= '0' && c <= '9');
        if (!ok) return false;
    }
    return true;
}

// How a host entry is written for the shell: its name where it lies in the
// current directory, else its whole path; never as an option where it
// begins a word.
std::string entry_text(const std::string& host, bool word_start = true) {
    std::string cwd = dos_host_cwd();
    std::string prefix = cwd + (cwd.back() == '/' ? "" : "/");
    std::string name = host;
    if (host.rfind(prefix, 0) == 0 && host.find('/', prefix.size()) == std::string::npos)
        name = host.substr(prefix.size());
    if (name.empty() || (word_start && name[0] == '-')) name = "./" + name;
    return shell_quoted(name);
}

std::string stale_error(const std::string& word) {
    return format_text(ctx(command_text::gone_since_listed), {word.c_str()});
}

struct word_result {
    bool ok = true;
    std::string text;
};

word_result refused(std::string error) { return {false, std::move(error)}; }


// An entry's word means what its listing bound it to, and nothing once that
// has gone.
typed_name entry_reading(const std::string& word) {
    typed_name t = listed_entry(word);
    if (t.kind == typed_name::none) t.kind = typed_name::stale;
    return t;
}

// Options, patterns and case variants stay as typed: only an entry's word
// and an alias the listing handed out name a host entry ("." and ".." put
// with Ctrl-Enter mean the same to the host as typed).
word_result argument_word(const piece& p) {
    if (p.quoted || (p.entry && dot_name(p.word.c_str()))) return {true, p.word};
    typed_name t = p.entry ? entry_reading(p.word) : typed_alias(p.word);
    if (t.kind == typed_name::stale) return refused(stale_error(p.word));
    if (t.kind == typed_name::entry) return {true, entry_text(t.host)};
    return {true, p.word};
}

// A word with entries' words glued to typed text or inside the user's
// quotes: the user's quotes are closed around each, which goes as its own
// quoted word, and opened again after it.
word_result mixed_word(const piece& p) {
    std::string text;
    for (const segment& s : p.parts) {
        if (!s.entry) {
            text += s.text;
            continue;
        }
        std::string name = shell_quoted(s.text);
        if (!dot_name(s.text.c_str())) {
            typed_name t = entry_reading(s.text);
            if (t.kind != typed_name::entry) return refused(stale_error(s.text));
            name = entry_text(t.host, s.word_start);
        }
        const char* quote = s.inside == quoting::double_quotes ? "\"" : s.inside == quoting::single_quotes ? "'" : "";
        text += quote + name + quote;
    }
    return {true, text};
}

// A word without a path is a command of the host shell or of the PATH,
// never a file of the browsed directory: that runs only when typed with a
// path (".\\prog"), or put on the line with Ctrl-Enter, which names it.
word_result command_word(const piece& p) {
    // A quoted word, one the shell expands ("$EDITOR") or one glued to an
    // operator ("make;") is the shell's to read: it looks it up on the
    // PATH's absolute entries only.
    if (p.quoted || (!p.entry && p.word.find_first_of("$;&|<>()") != std::string::npos)) return {true, p.word};
    if (!p.entry && !has_dos_path(p.word)) {
        if (host_knows_command(p.word)) return {true, p.word};
        return refused(ctx(command_text::bad_command));
    }
    if (p.entry && host_knows_command(p.word)) return {true, p.word};
    typed_name t = p.entry ? entry_reading(p.word) : typed_entry(p.word);
    if (t.kind == typed_name::stale) return refused(stale_error(p.word));
    if (t.kind == typed_name::none) return {true, p.word};
    if (!is_executable_file(t.host)) return refused(format_text(ctx(command_text::cannot_run), {p.word.c_str()}));
    std::string text = entry_text(t.host);
    // A name of the current directory is run as "./name", never looked up.
    if (text.rfind("'/", 0) != 0 && text.rfind("'./", 0) != 0) text = shell_quoted("./" + name_of(t.host));
    return {true, text};
}

}  // namespace

std::string shell_quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

bool host_knows_command(const std::string& word) {
    if (host_builtin(word)) return true;
    return !find_on_path(word, absolute_path_entries(path_variable())).empty();
}

std::string absolute_path_entries(const std::string& path_var) {
    std::string out;
    std::size_t from = 0;
    for (;;) {
        std::size_t to = path_var.find(':', from);
        std::string dir = path_var.substr(from, to == std::string::npos ? std::string::npos : to - from);
        if (!dir.empty() && dir[0] == '/') out += (out.empty() ? "" : ":") + dir;
        if (to == std::string::npos) return out;
        from = to + 1;
    }
}

host_line make_host_line(const std::string& line, const std::vector<word_span>& entry_words) {
    host_line out;
    bool command_position = true, target_next = false, name_next = false;
    std::vector<piece> pieces;
    std::string problem;
    if (!line_reader(line, entry_words).read(pieces, problem)) {
        out.error = format_text(ctx(command_text::bound_word_nested), {problem.c_str()});
        return out;
    }
    for (const piece& p : pieces) {
        out.text += p.blanks;
        if (p.parts.empty()) continue;
        word_result r;
        bool target = false;
        bool syntax = !p.quoted && !p.entry && !p.mixed;  // what the shell may read as its own
        if (p.mixed) {
            r = mixed_word(p);
            if (command_position && !target_next) command_position = false;
            name_next = false;
        } else if (syntax && control_operator(p.word)) {
            r.text = p.word;
            command_position = true;
        } else if (syntax && redirection(p.word, target)) {
            r.text = p.word;
            target_next = target;
            out.text += r.text;
            continue;
        } else if (target_next || name_next || !command_position) {
            r = name_next ? word_result{true, p.word} : argument_word(p);
            name_next = false;
        } else if (!p.entry && (assignment(p.word) || opens_command(p.word))) {
            r.text = p.word;
        } else {
            r = command_word(p);
            // "for x in", "case x in": the name after them is the shell's.
            name_next = p.word == "for" || p.word == "case";
            command_position = false;
        }
        target_next = false;
        if (!r.ok) {
            out.error = r.text;
            return out;
        }
        out.text += r.text;
    }
    out.ok = true;
    return out;
}

}  // namespace bp::command

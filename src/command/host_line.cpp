#include "command/host_line.h"

#include <cstdlib>
#include <string_view>
#include <vector>

#include "host/dos/dos_drives.h"
#include "host/programs/programs.h"
#include "host/dos/typed_names.h"
#include "host/dos/command_texts.h"
#include "pc/dos.h"
#include "pc/format.h"
#include "pc/process.h"

namespace bp::command {

namespace {

// One word of the line as typed, with the blanks before it.
struct piece {
    std::string blanks;
    std::string word;
    bool quoted = false;  // the user quoted it: the shell's reading stands
    bool entry = false;   // the shell put it there for a listed entry
};

bool blank(char c) { return c == ' ' || c == '\t'; }

// From i, a word the shell reads with quotes: up to the first blank outside
// them.
std::size_t quoted_word_end(const std::string& line, std::size_t i) {
    char quote = 0;
    for (; i < line.size(); ++i) {
        char c = line[i];
        if (!quote && blank(c)) break;
        if ((c == '\'' || c == '"') && (!quote || quote == c)) quote = quote ? 0 : c;
    }
    return i;
}

// Words are split at blanks; an entry's word is the span the shell gave.
// A typed word with a quote in it is the user's quoting and runs on to where
// the shell's quotes end, taking in any entry's word inside them. A word
// that is not replaced reaches the shell exactly as typed.
std::vector<piece> split_line(const std::string& line, const std::vector<word_span>& entries) {
    std::vector<piece> out;
    std::size_t i = 0, next = 0;  // next: the first entry's word not yet passed
    while (i < line.size()) {
        piece p;
        while (i < line.size() && blank(line[i])) p.blanks += line[i++];
        while (next < entries.size() && entries[next].start < i) ++next;
        std::size_t end = i;
        if (next < entries.size() && entries[next].start == i) {
            end = i + entries[next].len;
            p.entry = true;
        } else {
            while (end < line.size() && !blank(line[end])) ++end;
            if (line.substr(i, end - i).find_first_of("'\"") != std::string::npos) {
                end = quoted_word_end(line, i);
                p.quoted = true;
            }
        }
        p.word = line.substr(i, end - i);
        i = end;
        out.push_back(p);
    }
    return out;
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

std::string base_name(const std::string& path) {
    auto cut = path.rfind('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// How a host entry is written for the shell: its name where it lies in the
// current directory, else its whole path; never as an option.
std::string entry_text(const std::string& host) {
    std::string cwd = dos_host_cwd();
    std::string prefix = cwd + (cwd.back() == '/' ? "" : "/");
    std::string name = host;
    if (host.rfind(prefix, 0) == 0 && host.find('/', prefix.size()) == std::string::npos)
        name = host.substr(prefix.size());
    if (name.empty() || name[0] == '-') name = "./" + name;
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

bool dot_name(const std::string& w) { return w == "." || w == ".."; }

// An entry's word means what its listing bound it to, and nothing once that
// has gone.
typed_name entry_reading(const piece& p) {
    typed_name t = listed_entry(p.word);
    if (t.kind == typed_name::none) t.kind = typed_name::stale;
    return t;
}

// Options, patterns and case variants stay as typed: only an entry's word
// and an alias the listing handed out name a host entry ("." and ".." put
// with Ctrl-Enter mean the same to the host as typed).
word_result argument_word(const piece& p) {
    if (p.quoted || (p.entry && dot_name(p.word))) return {true, p.word};
    typed_name t = p.entry ? entry_reading(p) : typed_alias(p.word);
    if (t.kind == typed_name::stale) return refused(stale_error(p.word));
    if (t.kind == typed_name::entry) return {true, entry_text(t.host)};
    return {true, p.word};
}

word_result command_word(const piece& p) {
    if (p.quoted) return {true, p.word};
    if (!has_dos_path(p.word)) {
        if (host_builtin(p.word)) return {true, p.word};
        const char* path = std::getenv("PATH");
        if (!find_on_path(p.word, absolute_path_entries(path ? path : "")).empty()) return {true, p.word};
    }
    typed_name t = p.entry ? entry_reading(p) : typed_entry(p.word);
    if (t.kind == typed_name::stale) return refused(stale_error(p.word));
    if (t.kind == typed_name::none) return {true, p.word};
    if (!is_executable_file(t.host)) return refused(format_text(ctx(command_text::cannot_run), {p.word.c_str()}));
    std::string text = entry_text(t.host);
    // A name of the current directory is run as "./name", never looked up.
    if (text.rfind("'/", 0) != 0 && text.rfind("'./", 0) != 0) text = shell_quoted("./" + base_name(t.host));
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
    for (const piece& p : split_line(line, entry_words)) {
        out.text += p.blanks;
        if (p.word.empty()) continue;
        word_result r;
        bool target = false;
        bool syntax = !p.quoted && !p.entry;  // what the shell may read as its own
        if (syntax && control_operator(p.word)) {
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

#include "command/copy_command.h"

#include <unistd.h>

#include <iostream>

#include "command/say.h"
#include "command/copy_progress.h"
#include "host/files/copy_source.h"
#include "host/drives/dos_drives.h"
#include "host/files/esc_watch.h"
#include "host/files/file_copy.h"
#include "host/text/cp866_text.h"
#include "host/text/command_texts.h"
#include "pc/dos.h"
#include "pc/format.h"

namespace bp::command {

namespace {


// The limit counts bytes after conversion: 100 Cyrillic letters take 200 bytes in UTF-8 but 100 in
// CP866, and pass.
bool to_dos(const std::string& word, std::string& dos) {
    return utf8_to_cp866(word, dos) && !dos.empty() && dos.size() <= 127;
}

// The host paths of source and target: copy_status_done, or a message and
// the status that says why not.
int operands(const std::vector<std::string>& w, std::string& src, std::string& dest) {
    // The verb counts as a word: "COPY a.txt" has two and lacks a parameter, "COPY a b c" has four
    // and is one too many.
    if (w.size() != 3) {
        say(ctx(w.size() < 3 ? command_text::parameter_missing : command_text::too_many_parameters));
        return copy_status_failed;
    }
    std::string from, to;
    if (!to_dos(w[1], from) || !dos_host_path(from.c_str(), src) || !is_host_file(src)) {
        say(format_text(ctx(command_text::file_not_found), {w[1].c_str()}));
        return copy_status_failed;
    }
    if (!to_dos(w[2], to) || !dos_copy_target(from.c_str(), to.c_str(), src, dest)) {
        say(format_text(ctx(command_text::invalid_path), {w[2].c_str()}));
        return copy_status_not_made;
    }
    // Tested before existence, since a file copied onto itself also exists and would get the less
    // exact message.
    if (same_host_file(src, dest)) {
        say(ctx(command_text::copied_onto_itself));
        return copy_status_failed;
    }
    if (host_entry_exists(dest)) {
        say(format_text(ctx(command_text::file_exists), {w[2].c_str()}));
        return copy_status_failed;
    }
    return copy_status_done;
}

// A copy that failed where the new file was to be made: its directory does
// not let this user make a file there.
int failure_status(const std::string& dest) {
    return may_make_entry_in(dir_of(dest)) ? copy_status_failed : copy_status_not_made;
}

// Progress on the user screen, and Esc to cancel, for one copy.
struct watched_copy {
    explicit watched_copy(const std::string& src)
        : progress(name_of(src), std::cout, std::chrono::steady_clock::now, [this] { return esc.pressed(); }) {
        options.watch = &progress;
    }
    esc_watch esc;
    copy_progress progress;
    copy_options options;
};

}  // namespace

int do_copy(const std::vector<std::string>& w) {
    std::string src, dest, error;
    if (int status = operands(w, src, dest)) return status;
    watched_copy watch(src);
    bool ok = copy_host_file(src, dest, error, watch.options);
    watch.progress.finish();
    if (!ok) {
        say(format_text(ctx(command_text::cannot_copy), {w[1].c_str(), w[2].c_str(), error.c_str()}));
        return failure_status(dest);
    }
    say(ctx(command_text::one_copied));
    return copy_status_done;
}

int do_move(const std::vector<std::string>& w) {
    std::string src, dest, error, dos;
    if (int status = operands(w, src, dest)) return status;
    // A read-only file stays where it is, as DOS keeps it from deletion.
    if (to_dos(w[1], dos) && access(dos.c_str(), 2) != 0) {
        say(format_text(ctx(command_text::access_denied), {w[1].c_str()}));
        return copy_status_failed;
    }
    watched_copy watch(src);
    move_outcome outcome = move_host_file(src, dest, error, watch.options);
    watch.progress.finish();
    switch (outcome) {
    case move_outcome::moved:
        say(ctx(command_text::one_moved));
        return copy_status_done;
    case move_outcome::not_copied:
        say(format_text(ctx(command_text::cannot_move), {w[1].c_str(), w[2].c_str(), error.c_str()}));
        return failure_status(dest);
    case move_outcome::source_kept:
        say(format_text(ctx(command_text::copied_source_stays), {w[1].c_str(), w[2].c_str(), error.c_str()}));
        return copy_status_source_kept;
    }
    // Reached only by an outcome that no case above lists.
    return copy_status_failed;
}

}  // namespace bp::command

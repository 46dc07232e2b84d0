// Every text the shell and its seam show, in the language the user's locale
// chose (pc/language.h): Russian, the shell's own, or English. The tables,
// one a language, are in texts.cpp; the texts are code page 866.
#pragma once
#include "pc/language.h"

namespace bp {

enum class text : unsigned char {
    // error boxes
    disk_error,
    cannot_remove_directory,
    cannot_delete_file,
    cannot_make_directory,
    cannot_rename_file,  // the entry's name follows
    cannot_copy_file,    // the entry's name follows
    copy_failed,         // the entry's name follows
    no_interpreter,
    cannot_enter_directory,  // the entry's name follows
    file_gone,               // the entry's name follows
    not_a_program,           // the entry's name follows
    // labels and dialogs that the English table words better
    disk_size,   // "%c" the drive letter, "%lu" its size
    path_count,  // "%lu" the entries
    cancel_button,
    // windows and notices
    reading_directory,
    memory_title,
    memory_head_1,
    memory_head_2,
    help_first_line,  // then one line a key, as many as help_lines says
    help_last_line = help_first_line + 19,
    // the DOS seam's own (the host's are in host/text/host_texts.h)
    no_comspec,
    no_edit_exe,
    // whole directories: the progress line, boxes, the summary, the question
    tree_copying,
    tree_moving,
    tree_deleting,
    tree_counting,
    tree_progress,  // "%s" the verb, "%-12s" the name, files "%ld/%ld", kilobytes "%lu/%lu"
    copy_into_itself,         // the entry's name follows
    cannot_copy_directory,    // the entry's name follows
    cannot_rename_directory,  // the entry's name follows
    skipped_exists,           // the summary's lines, each followed by the count and the first name
    skipped_read_only,
    skipped_special,
    skipped_deep,
    skipped_failed,
    skipped_dir_kept,
    summary_title,
    tree_stopped,
    delete_tree_first,   // "%s" the directory
    delete_tree_second,  // "%ld" files, "%ld" directories
    skipped_unseen,      // more of the summary's lines, as skipped_exists
    entries_not_listed,  // "%ld" the entries past the machine's bound
    // the file viewer
    view_cannot_read,    // the entry's name follows
    view_not_found,      // the text follows
    view_searching,
    view_search_title,
    view_search_prompt,
    view_position,       // "%-5.4s" the view's label, "%lu" the first byte shown, "%lu" the size, "%u" percent
    view_text_label,
    view_hex_label,
    view_search_label,
    view_next_label,
    view_quit_label,     // six characters: the seventh would reach column 80 and scroll
    help_more,           // on the help window's frame: PgDn shows its second page
    help_page2_first,    // the second page: the viewer's keys, one a line, then the mouse
    help_page2_last = help_page2_first + 13,
    read_only_delete,    // "%ld" read-only files: the question after F5's second
    read_only_move,      // the same before a move that removes them
    link_to_nothing,     // the entry's name follows
    no_destination,      // the entry's name follows: F2/F3 with an empty destination
    destination_exists,  // the entry's name follows: the destination is there already
    marks_left_unmarked,  // "%ld" the entries a mask matched past the 50 marks
    hidden_shown,         // the info pane's line while hidden entries are listed
    tree_syncing,        // "%lu" seconds so far: a move's copies made sure on the disk
    deep_more,            // the summary's count of the long paths it does not name
    count
};

constexpr int help_lines = static_cast<int>(text::help_last_line) - static_cast<int>(text::help_first_line) + 1;
constexpr int help_page2_lines =
    static_cast<int>(text::help_page2_last) - static_cast<int>(text::help_page2_first) + 1;

// The text in the current language (ui_language).
const char* tx(text t);
// The same, for a text counted from t (a line of the help window).
const char* tx(text t, int offset);

}  // namespace bp

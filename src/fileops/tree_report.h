// What the user sees of a walk over directory trees: one line of progress,
// Esc or Ctrl-C to stop after the current file, and at the end one box that
// says what was skipped or refused.
#pragma once
#include <cstdint>

#include "pc/dos_tree.h"
#include "pc/texts.h"

namespace bp {


extern tree_totals tree_total;  // what the walk is to treat, counted first
extern tree_totals tree_done;   // what it has treated so far
extern bool tree_stopped;       // the user stopped the walk

// Starts a command's reckoning: nothing skipped, nothing done, not stopped.
void tree_begin();
// The hooks a walk reports through: the functions below and the totals above.
extern const tree_hooks tree_reports;
void tree_skip(skip_kind kind, const char* name);

// The progress window, with verb (a text) before the name; it says
// that the files are being counted until the first progress_show.
void progress_open(text verb);
void progress_show(const char* name, std::uint64_t size);
void progress_close();
// True once the user has pressed Esc or Ctrl-C; asked between files, it
// looks at the keyboard at most every walk_poll_ms of the machine's clock
// (a look at the clock costs next to nothing, one at the keys a call into
// the machine), so a key is seen within that time and the walk stops after
// the file in hand.
constexpr std::uint32_t walk_poll_ms = 5;
bool tree_cancelled();

// The summary box, when anything was skipped or the walk was stopped.
void tree_summary();

// Asks whether the directory name and all it holds is to go; true for 'y',
// false for 'n' and Esc, as the first question.
bool ask_delete_tree(const char* name, const tree_totals& holds);
// Asks whether the count read-only files go too (move: by a move that
// removes its sources); true for 'y', false for anything else.
bool ask_read_only(long count, bool move);
// Waits for 'y', 'n' or Esc, every other key ignored; true for 'y'.
bool yes_or_no();

}  // namespace bp

// The commands run in this session, newest last, for Ctrl-E (the previous
// one on the command line) and Ctrl-X (the next one, and after the newest
// the empty line). Nothing is kept between runs.
#pragma once
#include "shell/loop_locals.h"

namespace bp {

constexpr int ring_commands = 32;

// An empty ring, at the start of a run: its texts come from the heap once
// (32 of the command text's 64 bytes); without room nothing is kept.
void ring_start();
// A command run from a command line: the newest, unless it repeats the
// newest or holds only blanks; recall starts again after it.
void ring_keep(const char* command);
void key_recall_previous(loop_locals& L);  // Ctrl-E
void key_recall_next(loop_locals& L);      // Ctrl-X

}  // namespace bp

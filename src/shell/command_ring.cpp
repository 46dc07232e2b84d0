#include "shell/command_ring.h"

#include <cstring>

#include "pc/console.h"
#include "pc/machine.h"
#include "shell/command_line.h"

namespace bp {

namespace {

typedef char command_text[sizeof loop_locals::comstring];

command_text* ring;  // ring_commands texts; null where the heap had no room
int kept;            // how many it holds
int newest;          // the slot of the newest
int back;            // how far recall has gone back: 0 is the line after the newest

// age 1 is the newest.
const char* kept_at(int age) { return ring[(newest - age + 1 + ring_commands) % ring_commands]; }

// The recalled text replaces the command text, as if typed.
void put_on_line(loop_locals& L, const char* text) {
    std::strcpy(L.comstring, text);
    L.len_comstr = static_cast<int>(std::strlen(text));
    L.num_bound = 0;
    show_command_line(L);
}

bool only_blanks(const char* text) {
    while (*text == ' ') ++text;
    return *text == '\0';
}

}  // namespace

void ring_start() {
    ring = static_cast<command_text*>(malloc(sizeof(command_text) * ring_commands));
    kept = newest = back = 0;
}

void ring_keep(const char* command) {
    back = 0;
    if (!ring || only_blanks(command) || (kept && std::strcmp(kept_at(1), command) == 0)) return;
    newest = (newest + 1) % ring_commands;
    std::strcpy(ring[newest], command);
    if (kept < ring_commands) ++kept;
}

void key_recall_previous(loop_locals& L) {
    if (back == kept) {  // the oldest is on the line already, or nothing was run
        putch(7);
        return;
    }
    put_on_line(L, kept_at(++back));
}

void key_recall_next(loop_locals& L) {
    if (back == 0) {
        putch(7);
        return;
    }
    --back;
    put_on_line(L, back ? kept_at(back) : "");
}

}  // namespace bp

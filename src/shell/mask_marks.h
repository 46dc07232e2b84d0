// Marking by mask: keypad + marks the files a mask names, keypad - unmarks
// them, keypad * turns the marks of the files over. With text on the
// command line the three keys type their characters.
#pragma once
#include "shell/loop_locals.h"

namespace bp {

// Whether an entry's name matches one of the masks: DOS wildcards * and ?,
// several masks apart by ',' or ';', any case; "NAME.*" also takes NAME
// and "NAME." only a name without extension, as DOS has them. A directory
// matches only a mask that names it: one without wildcards, or one ending
// in '\'.
bool mask_matches(const char* masks, const char* name, bool directory);

// The marks after a mask: what it matches marked or unmarked, or the marks
// of the files turned over (no mask). Marks that stay are kept; new ones
// are taken in listing order while the 50 last. Returns how many were left
// unmarked for want of room. On the host, a mask no DOS name could take
// ("*.json") also reads the host names behind the listing's aliases.
enum remark_how { unmark_by_mask, mark_by_mask, invert_files };
long remark(const char* masks, remark_how how);

void key_mark_mask(loop_locals& L);
void key_unmark_mask(loop_locals& L);
void key_invert_marks(loop_locals& L);

}  // namespace bp

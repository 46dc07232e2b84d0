#!/usr/bin/env bash
# F6 runs the user's editor (EDITOR) on the host file of the cursor entry, as
# its only argument, and the shell's panel comes back after it.
source "$(dirname "$0")/lib.sh"

D="$WORK/drive"
mkdir -p "$D/SUB"
echo first >"$D/NOTE.TXT"
cat >"$WORK/ed.sh" <<'SH'
#!/bin/sh
echo "edited $# $(basename "$1")" >>"$1"
SH
chmod +x "$WORK/ed.sh"
start_pane
type_line "export EDITOR='$WORK/ed.sh'"
start_shell "$D"

keys Home
row 3 | grep -qF 'note.txt' || fail "note.txt is not the first entry"
keys F6
wait_panel
for _ in $(seq 1 "$WAIT_TENTHS"); do [ "$(wc -l <"$D/NOTE.TXT")" -ge 2 ] && break; sleep 0.1; done
[ "$(cat "$D/NOTE.TXT")" = $'first\nedited 1 NOTE.TXT' ] || fail "file after F6: $(cat "$D/NOTE.TXT")"
expect_row 24 'C:\>'
row 1 | grep -qF ' C:\ ' || fail "panel title after F6"
# The redraw after the editor read the directory again: the new size.
row 3 | grep -qE 'note\.txt +│ +24│' || fail "new size of note.txt not shown: $(row 3)"

keys F10
wait_for "status=1"
echo PASS

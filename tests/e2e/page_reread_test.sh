#!/usr/bin/env bash
# PgUp, PgDn and Ctrl-R as a terminal sends them: a page of the view, and
# the directory read again after another program changed it.
source "$(dirname "$0")/lib.sh"

D="$WORK/drive"
mkdir -p "$D"
for i in $(seq -w 0 29); do : >"$D/F$i.DAT"; done
start_pane
type_line "cd $D && BLUEPANEL_DRIVES='C=$D' $QBIN; echo status=\$?"
wait_for "10Quit"
# Until row $1 shows $2 (the shell draws at its own pace).
row_has() { row "$1" | grep -qF -- "$2"; }
row_shows() { wait_until row_has "$@"; }
keys NPage
# The cursor went 19 entries on: F19 is the last visible row (22), F01 the first.
row_shows 3 'f01.dat' || fail "PgDn: the range does not start at f01.dat"
row_shows 21 'f19.dat' || fail "PgDn: f19.dat not at the bottom"
keys PPage
row_shows 3 'f00.dat' || fail "PgUp: the range does not start at f00.dat"

# Another program adds a file; Ctrl-R lists it and the cursor stays on f00.dat.
: >"$D/A.DAT"
keys C-r
wait_for 'This path have 31 file(s).'
row 3 | grep -qF 'a.dat' || fail "Ctrl-R: a.dat not listed first"
colour=$(screen_colour | sed -n 4p)
grep -q $'\e\\[42m' <<<"$colour" || fail "Ctrl-R: the cursor bar is not on f00.dat: $colour"
keys F10
wait_for "status=1"
echo PASS

#!/usr/bin/env bash
# A new user's walk: the panel of a fixture directory, into a directory and
# back, two files marked and deleted, a directory made.
source "$(dirname "$0")/lib.sh"

D="$WORK/drive"
mkdir -p "$D/DOCS"
echo note >"$D/DOCS/NOTE.TXT"
for f in A B C; do echo "$f" >"$D/$f.TXT"; done
start_pane
type_line "cd $D && BLUEPANEL_DRIVES='C=$D' $QBIN; echo status=\$?"
wait_for "10Quit"
row 1 | grep -qF ' C:\ ' || fail "no title"
row 2 | grep -qF 'Current disk : C' || fail "no current disk line"
row 8 | grep -qF 'This path have 4 file(s).' || fail "entry count"
row 3 | grep -qF 'a.txt' || fail "a.txt not first"
row 6 | grep -qF 'DOCS' || fail "DOCS not fourth"
expect_row 24 'C:\>'

keys End Enter
wait_for 'C:\DOCS>'
row 3 | grep -qF 'UP--DIR' || fail "no .. entry"
row 4 | grep -qF 'note.txt' || fail "note.txt not listed"
keys Enter
wait_for 'C:\>'

keys Home IC IC
sleep 0.3
colour=$(screen_colour | sed -n 3,4p)
# Yellow on the panel's blue (set once on row 1 and not set again for them).
grep -q $'\e\\[93ma.txt' <<<"$colour" || fail "a.txt not yellow: $colour"
grep -q $'\e\\[93mb.txt' <<<"$colour" || fail "b.txt not yellow: $colour"
grep -q $'\e\\[4[0-79]m' <<<"$colour" && fail "marked rows on another background: $colour"
screen_colour | sed -n 1p | grep -q $'\e\\[44m' || fail "panel not on blue"

keys F5
wait_for 'Delete file(s)? (Y/N)'
keys y
sleep 0.5
[ ! -e "$D/A.TXT" ] && [ ! -e "$D/B.TXT" ] && [ -e "$D/C.TXT" ] || fail "F5 deleted the wrong files"
row 8 | grep -qF 'This path have 2 file(s).' || fail "count after delete"

keys F4
wait_for 'Make directory in C:\'
text NEWDIR
keys Enter
sleep 0.5
[ -d "$D/NEWDIR" ] || fail "F4 made no directory"
screen | grep -qF 'NEWDIR' || fail "NEWDIR not shown"

keys F10
wait_for "status=1"
echo PASS

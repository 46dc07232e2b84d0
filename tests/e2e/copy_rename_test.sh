#!/usr/bin/env bash
# F7 remembers a directory; F2 copies the marked files there and F3 moves the
# cursor file there, each time through the dialog that proposes that path.
source "$(dirname "$0")/lib.sh"

D="$WORK/drive"
mkdir -p "$D/DEST"
for f in A B C; do echo "content $f" >"$D/$f.TXT"; done
start_pane
start_shell "$D"

keys End
row 6 | grep -qF 'DEST' || fail "DEST is not the fourth entry"
keys Enter
wait_row 24 'C:\DEST>'
keys F7
wait_for 'C:\DEST'
row 19 | grep -qF 'C:\DEST' || fail "story path not on row 19: $(row 19)"
keys Enter
wait_row 24 'C:\>'
row 19 | grep -qF 'C:\DEST' || fail "story path lost after a change of directory"

# Copy the two marked files.
keys Home IC IC
keys F2
wait_for 'Copy 2 files to'
screen | grep -qF 'C:\DEST' || fail "dialog does not propose the story path"
keys Enter
for f in A B; do
    wait_file "$D/DEST" "$f.TXT"
    [ "$(cat "$(find_ci "$D/DEST" "$f.TXT")")" = "content $f" ] || fail "$f.TXT copied without its content"
    [ "$(cat "$D/$f.TXT")" = "content $f" ] || fail "source $f.TXT changed by the copy"
done
[ -z "$(find_ci "$D/DEST" VORtime.tim)$(find_ci "$D" VORtime.tim)" ] || fail "temporary file left behind"
wait_row 24 'C:\>'
wait_for 'This path have 4 file(s).'

# Move the third file: nothing is marked after the copy, so F3 takes the cursor entry.
keys Home Down Down
row 5 | grep -qF 'c.txt' || fail "c.txt is not the third entry"
keys F3
wait_for 'Rename c.txt to'
keys Enter
wait_file "$D/DEST" C.TXT
[ "$(cat "$(find_ci "$D/DEST" C.TXT)")" = "content C" ] || fail "C.TXT moved without its content"
[ -z "$(find_ci "$D" C.TXT)" ] || fail "C.TXT still in the source directory"
wait_for 'This path have 3 file(s).'
screen | grep -qF 'c.txt' && fail "c.txt still listed"

keys F10
wait_for "status=1"
echo PASS

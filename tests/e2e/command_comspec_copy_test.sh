#!/usr/bin/env bash
# F2 and F3 copy and move through the interpreter the shell ships, whatever
# COMSPEC names: a COMSPEC that does nothing (/bin/true) must not make them
# report a copy that never happened, one that always fails (/bin/false) must
# not make them fail. A typed COPY still goes to COMSPEC.
source "$(dirname "$0")/lib.sh"

start_pane
for comspec in /bin/true /bin/false; do
    D="$WORK/drive-${comspec##*/}"
    mkdir -p "$D"
    echo "copy me" >"$D/A.TXT"
    echo "move me" >"$D/B.TXT"
    type_line "clear; cd '$D' && COMSPEC=$comspec BLUEPANEL_DRIVES='C=$D' $QBIN; echo status=\$?"
    wait_for "10Quit"
    keys Home
    row 3 | grep -qF 'a.txt' || fail "a.txt is not the first entry: $(row 3)"
    keys F2
    wait_for "Copy a.txt to"
    text "COPY.TXT"
    keys Enter
    wait_file "$D" COPY.TXT
    [ "$(cat "$(find_ci "$D" COPY.TXT)")" = "copy me" ] || fail "COMSPEC=$comspec: the copy is not whole"
    wait_for 'This path have 3 file(s).'
    keys Down
    row 4 | grep -qF 'b.txt' || fail "b.txt is not the second entry: $(row 4)"
    keys F3
    wait_for "Rename b.txt to"
    text "MOVED.TXT"
    keys Enter
    wait_file "$D" MOVED.TXT
    [ "$(cat "$(find_ci "$D" MOVED.TXT)")" = "move me" ] || fail "COMSPEC=$comspec: the moved file is not whole"
    [ -z "$(find_ci "$D" B.TXT)" ] || fail "COMSPEC=$comspec: the source of the move stayed"
    screen | grep -qF 'Нельзя' && fail "COMSPEC=$comspec: an error box after a copy that worked"
    # A typed COPY is the user's: it goes to COMSPEC, which does nothing here.
    enter_line "COPY A.TXT TYPED.TXT"
    wait_panel
    [ -z "$(find_ci "$D" TYPED.TXT)" ] || fail "COMSPEC=$comspec: a typed COPY did not go to COMSPEC"
    keys F10
    wait_for "status=1"
done
echo PASS

#!/usr/bin/env bash
# A terminal smaller than 80x24 shows a short notice instead of the shell,
# and keys typed meanwhile are dropped;
# once the terminal is large enough the shell is drawn and works, also after
# it shrank again, and in a terminal larger than 80x25 (80x24 in small_terminal_test).
source "$(dirname "$0")/lib.sh"

D="$WORK/drive"
mkdir -p "$D/DOCS"
echo a >"$D/A.TXT"
start_pane 60 20
type_line "cd '$D' && BLUEPANEL_DRIVES='C=$D' $QBIN; echo status=\$?"
wait_for '80 x 24;'
screen | grep -qF '10Quit' && fail "the shell is drawn in a 60x20 terminal"

resize 80 25
wait_panel
screen | grep -qF '80 x 24;' && fail "notice left on the screen"
row 3 | grep -qF 'a.txt' || fail "panel not drawn after the resize"

# Keys still work, and a larger terminal keeps the shell at the top left.
keys Down Enter
wait_row 24 'C:\DOCS>'
resize 100 30
sleep 0.5
wait_panel
row 1 | grep -qF ' C:\DOCS ' || fail "title after growing"
[ "$(row 24 | sed 's/ *$//')" = 'C:\DOCS>' ] || fail "row 24 after growing: $(row 24)"

resize 79 25
wait_for '80 x 24;'
# Keys pressed while the notice hides the screen act on nothing: not the
# two Downs and F5 with its answer that would delete a file never seen.
keys Up Down Down F5 y Enter
resize 80 25
wait_panel
row 1 | grep -qF ' C:\DOCS ' || fail "title after shrinking and growing back"
[ -e "$D/A.TXT" ] || fail "keys typed under the notice deleted A.TXT"
expect_row 24 'C:\DOCS>'
keys Enter
wait_row 24 'C:\>'

keys F10
wait_for "status=1"
echo PASS

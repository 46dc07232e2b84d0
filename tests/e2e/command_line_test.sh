#!/usr/bin/env bash
# The command line: a command run from it, Ctrl-O in and out, CD on the
# panel's line and in the user-screen mode, and Enter on an executable file.
source "$(dirname "$0")/lib.sh"

D="$WORK/drive"
mkdir -p "$D/SUB"
echo inner >"$D/SUB/INNER.TXT"
printf '#!/bin/sh\necho ran-$0\ntouch "%s/ran"\n' "$WORK" >"$D/RUN.SH"
chmod +x "$D/RUN.SH"
start_pane
start_shell "$D"

# A command run from the panel, then Ctrl-O to the user screen and back.
enter_line "echo hello"
wait_panel
expect_row 24 'C:\>'
keys C-o
wait_user_screen
wait_row 24 'C:\>'
row 25 | grep -qF '10Quit' || fail "key bar not kept in the user-screen mode"
keys C-o
wait_panel
row 1 | grep -qF ' C:\ ' || fail "panel title after Ctrl-O"

# CD typed on the panel's command line moves the panel.
keys End Enter
wait_row 24 'C:\SUB>'
enter_line "cd .."
wait_row 24 'C:\>'
row 1 | grep -qF ' C:\ ' || fail "panel is not on the parent after cd .."
screen | grep -qF 'SUB-DIR' || fail "parent listing not shown after cd .."

# CD in the user-screen mode changes the prompt at once, and the panel after.
keys C-o
wait_user_screen
enter_line "cd SUB"
wait_row 24 'C:\SUB>'
upper_rows | grep -q '^╔' && fail "the panel came back before the closing Ctrl-O"
keys C-o
wait_panel
row 1 | grep -qF ' C:\SUB ' || fail "panel does not show SUB"
row 3 | grep -qF 'UP--DIR' || fail "no .. entry in SUB"
row 4 | grep -qF 'inner.txt' || fail "inner.txt not listed in SUB"

# Enter with an empty command line on an executable file runs it.
enter_line "cd .."
wait_row 24 'C:\>'
keys Home
row 3 | grep -qF 'run.sh' || fail "run.sh is not the first entry"
keys Enter
wait_panel
[ -e "$WORK/ran" ] || fail "Enter on run.sh did not run it"

keys F10
wait_for "status=1"
echo PASS

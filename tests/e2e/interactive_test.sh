#!/usr/bin/env bash
# In the user-screen mode, Enter on an empty command line runs the interpreter
# interactively; after its EXIT the shell's own prompt is back on row 24, and
# Ctrl-O ends the mode with the directory the interpreter changed to.
source "$(dirname "$0")/lib.sh"

D="$WORK/drive"
mkdir -p "$D/SUB"
start_pane
start_shell "$D"

keys C-o
wait_user_screen
keys Enter
# The interpreter answers commands with its own prompt and output.
enter_line "cd SUB"
wait_for 'C:\SUB>'
enter_line "echo inside"
for _ in $(seq 1 "$WAIT_TENTHS"); do screen | grep -qx 'inside' && break; sleep 0.1; done
screen | grep -qx 'inside' || fail "the interpreter did not run echo"
enter_line "exit"
# Back in the shell's mode: its prompt on row 24 with the new path, the
# cursor after it, and typed text is the shell's command text again.
wait_row 24 'C:\SUB>'
for _ in $(seq 1 "$WAIT_TENTHS"); do [ "$(cursor)" = "7,23" ] && break; sleep 0.1; done
[ "$(cursor)" = "7,23" ] || fail "cursor not after the prompt: $(cursor)"
text "xyz"
wait_row 24 'C:\SUB>xyz'
keys C-o
wait_panel
row 1 | grep -qF ' C:\SUB ' || fail "panel does not show SUB"
expect_row 24 'C:\SUB>xyz'
keys Escape
wait_row 24 'C:\SUB>'

keys F10
wait_for "status=1"
echo PASS

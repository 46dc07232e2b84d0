#!/usr/bin/env bash
# Keys that arrive together while the shell waits are all used, in order:
# a program's keys, a paste without brackets, cursor keys in one burst, a
# burst into a dialog.
source "$(dirname "$0")/lib.sh"

D="$WORK/drive"
mkdir -p "$D"
for n in a b c d e f; do echo "$n" >"$D/$n"; done
start_pane
start_shell "$D"

# Sent by a program in one write, and run with its option.
"${TMUX_CMD[@]}" send-keys -t t -l "ls -la"
wait_row 24 'C:\>ls -la'
keys Enter
wait_panel
keys C-o
wait_user_screen
screen | grep -q '^total ' || fail "ls -la did not run as typed"
keys C-o
wait_panel

# A paste without brackets is keys like any others.
"${TMUX_CMD[@]}" set-buffer "echo unbracketed"
"${TMUX_CMD[@]}" paste-buffer -t t
wait_row 24 'C:\>echo unbracketed'
keys Escape
wait_row 24 'C:\>'

# Three Downs in one burst move three rows: Ctrl-Enter names entry d.
"${TMUX_CMD[@]}" send-keys -t t Down Down Down
settle
keys C-j
wait_row 24 'C:\>d'
keys Escape Home

# A destination typed in one burst into the copy dialog.
keys F2
wait_for 'Copy file(s)'
"${TMUX_CMD[@]}" send-keys -t t -l 'D:\'
wait_for '║ D:\  '
keys Escape
wait_gone 'Copy file(s)'
[ "$(ls "$D" | tr '\n' ' ')" = "a b c d e f " ] || fail "the cancelled copy changed the drive: $(ls "$D")"

keys F10
wait_for "status=1"
echo PASS

#!/usr/bin/env bash
# Keys that arrive together while the shell waits are all used, in order:
# a program's keys, a paste without brackets, cursor keys in one burst, a
# burst into a dialog. Keys that arrive while it is busy go: a held key
# leaves no backlog behind a slow redraw (a slow disk preloaded into the
# shell makes the directory SLOW take 3 s to read).
source "$(dirname "$0")/lib.sh"

SHIM=$(slow_disk_shim)
D="$WORK/drive"
mkdir -p "$D/SLOW"
for n in a b c d e f; do echo "$n" >"$D/$n"; done
for n in s1 s2 s3 s4 s5 s6 s7 s8; do echo "$n" >"$D/SLOW/$n"; done
start_pane
type_line "cd '$D' && env ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 LD_PRELOAD='$SHIM' BP_SLOW_DIR='$D/SLOW' BP_SLOW_READDIR=3 BLUEPANEL_DRIVES='C=$D' $QBIN; echo status=\$?"
wait_for "10Quit"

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
[ "$(LC_ALL=C ls "$D" | tr '\n' ' ')" = "SLOW a b c d e f " ] || fail "the cancelled copy changed the drive: $(ls "$D")"

# A held Down: 50 repeats while the shell reads SLOW (its notice is up).
keys End
"${TMUX_CMD[@]}" send-keys -t t Enter
wait_for 'Читаю каталог...'
for _ in $(seq 1 50); do "${TMUX_CMD[@]}" send-keys -t t Down; done
screen | grep -q 's[1-8] ' && fail "the read ended before the repeats were sent: make it slower"
wait_for 's8 '
settle
# None of them acted: one Down more moves from ".." to the first entry.
keys Down C-j
wait_row 24 'C:\SLOW>s1'

keys F10
wait_for "status=1"
echo PASS

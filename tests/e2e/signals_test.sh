#!/usr/bin/env bash
# Ctrl-C and Ctrl-Z typed at the shell do no harm, Ctrl-C stops a running
# command only; SIGTERM and every other ending signal end the shell and give
# the terminal back to bash; a stop and fg give it back and take it again.
source "$(dirname "$0")/lib.sh"

D="$WORK/drive"
mkdir -p "$D/DOCS"
echo a >"$D/A.TXT"
start_pane
start_shell "$D"
keys Down
before=$(screen)

keys C-c C-z
sleep 0.5
wait_panel
[ "$(screen)" = "$before" ] || fail "screen changed by Ctrl-C / Ctrl-Z: $(diff <(echo "$before") <(screen))"
# The shell is the child of the pane's bash (other tests may run shells too).
pid=$(pgrep -P "$("${TMUX_CMD[@]}" display-message -t t -p '#{pane_pid}')" -f bluepanel | head -1)
[ -n "$pid" ] || fail "the shell is not running after Ctrl-C / Ctrl-Z"
[ "$(ps -o stat= -p "$pid" | cut -c1)" != T ] || fail "the shell was stopped by Ctrl-Z"
# It still answers keys: Enter on DOCS (the cursor is still there).
keys Enter
wait_row 24 'C:\DOCS>'

# Ctrl-C while a command runs stops the command, not the shell.
enter_line "sleep 30"
for _ in $(seq 1 "$WAIT_TENTHS"); do pgrep -P "$pid" >/dev/null && break; sleep 0.1; done
pgrep -P "$pid" >/dev/null || fail "the command did not start"
keys C-c
wait_panel
wait_row 24 'C:\DOCS>'
kill -0 "$pid" 2>/dev/null || fail "Ctrl-C during a command ended the shell"
pgrep -P "$pid" >/dev/null && fail "the command still runs after Ctrl-C"

kill -TERM "$pid"
wait_for "status="
for _ in $(seq 1 "$WAIT_TENTHS"); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the shell still runs after SIGTERM"
# The last screen leaves row 25 blank for the host's output, as after F10:
# nothing of the key bar stays beside bash's word.
screen | grep -qx 'Terminated' || fail "bash's report not on a clean line"
screen | grep -qF '10Quit' && fail "the key bar is left on the screen"
# The quotes keep the typed line itself from matching what is waited for.
type_line "stty -a | grep -o ' -icanon\| icanon' | head -1; echo al''ive"
wait_for "alive"
screen | grep -q '^ icanon' || fail "terminal not back in canonical mode"

# Every signal that ends the shell gives the terminal's modes back and ends
# it with 128 + the signal. sh, unlike bash, goes on after a child ended by
# SIGINT, so that the status can be shown.
type_line "clear; stty -g >'$WORK/modes'"
for sig in INT QUIT PIPE USR1 USR2 ABRT SEGV HUP ALRM; do
    type_line "clear; sh -c 'cd \"$D\" && BLUEPANEL_DRIVES=C=\"$D\" $QBIN; echo status=\$?'"
    wait_for "10Quit"
    pid=$(pgrep -P "$(pgrep -P "$("${TMUX_CMD[@]}" display-message -t t -p '#{pane_pid}')" -x sh)" | head -1)
    [ -n "$pid" ] || fail "SIG$sig: the shell is not running"
    kill -"$sig" "$pid"
    want=$((128 + $(kill -l "$sig")))
    wait_for "status=$want"
    type_line "stty -g | cmp -s - '$WORK/modes' && echo modes-kept-$sig || echo modes-changed-$sig"
    wait_for "modes-"
    screen | grep -q "modes-kept-$sig" || fail "SIG$sig left the terminal's modes changed"
done

# Stopped from outside, the shell gives the terminal back; continued, it
# takes it again and redraws itself.
type_line "clear"
start_shell "$D"
keys Down
pid=$(shell_pid)
kill -TSTP "$pid"
wait_for "Stopped"
type_line "stty -g | cmp -s - '$WORK/modes' && echo stopped-modes-kept"
wait_for "stopped-modes-kept"
type_line "fg"
wait_panel
row 4 | grep -q 'DOCS' || fail "panel not redrawn after fg"
keys Enter
wait_row 24 'C:\DOCS>'
keys F10
wait_for "C:\DOCS>"
for _ in $(seq 1 "$WAIT_TENTHS"); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "F10 did not end the shell after fg"
echo PASS

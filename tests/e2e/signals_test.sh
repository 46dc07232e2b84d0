#!/usr/bin/env bash
# Ctrl-C and Ctrl-Z typed at the shell do no harm, Ctrl-C stops a running
# command only; SIGTERM ends the shell and gives the terminal back to bash.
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
for _ in $(seq 1 100); do pgrep -P "$pid" >/dev/null && break; sleep 0.1; done
pgrep -P "$pid" >/dev/null || fail "the command did not start"
keys C-c
wait_panel
wait_row 24 'C:\DOCS>'
kill -0 "$pid" 2>/dev/null || fail "Ctrl-C during a command ended the shell"
pgrep -P "$pid" >/dev/null && fail "the command still runs after Ctrl-C"

kill -TERM "$pid"
wait_for "status="
for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the shell still runs after SIGTERM"
# The quotes keep the typed line itself from matching what is waited for.
type_line "stty -a | grep -o ' -icanon\| icanon' | head -1; echo al''ive"
wait_for "alive"
screen | grep -q '^ icanon' || fail "terminal not back in canonical mode"
echo PASS

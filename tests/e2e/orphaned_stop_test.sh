#!/usr/bin/env bash
# Started without a job-control shell (under setsid), the shell's process
# group is orphaned and the kernel discards a stop: SIGTSTP from outside
# then leaves the shell running with its terminal as it was, keys acting and
# F10 quitting. Once as the leader of its group, once inside the group of a
# shell that runs it without job control.
source "$(dirname "$0")/lib.sh"

D="$WORK/drive"
mkdir -p "$D/DOCS"
start_pane
tty=$("${TMUX_CMD[@]}" display-message -t t -p '#{pane_tty}')
pane=$("${TMUX_CMD[@]}" display-message -t t -p '#{pane_pid}')

# The shell under test: the process of this build's program below the pane.
orphan_pid() {
    local p q
    for p in $(pgrep -x bluepanel); do
        q=$p
        while [ "$q" -gt 1 ]; do
            [ "$q" = "$pane" ] && { echo "$p"; return; }
            q=$(ps -o ppid= -p "$q" | tr -d ' ')
            [ -n "$q" ] || break
        done
    done
}

modes() { stty -F "$tty" -a | grep -o ' -\?icanon\| -\?echo ' | tr -d ' ' | tr '\n' ' '; }
send() { "${TMUX_CMD[@]}" send-keys -t t "$@"; }

for how in "setsid -w $QBIN" "setsid -w bash -c '$QBIN; exit \$?'"; do
    type_line "clear; cd '$D' && BLUEPANEL_DRIVES='C=$D' $how; echo status=\$?"
    wait_for "10Quit"
    pid=
    for _ in $(seq 1 "$WAIT_TENTHS"); do pid=$(orphan_pid); [ -n "$pid" ] && break; sleep 0.1; done
    [ -n "$pid" ] || fail "$how: the shell is not running"
    before=$(modes)
    [ "$before" = "-icanon -echo " ] || fail "$how: the terminal is not raw before the stop: $before"
    kill -TSTP "$pid"
    sleep 0.5
    [ "$(ps -o stat= -p "$pid" | cut -c1)" != T ] || fail "$how: the shell was stopped"
    [ "$(modes)" = "$before" ] || fail "$how: the stop changed the terminal's modes to $(modes)"
    wait_panel
    send Enter
    wait_row 24 'C:\DOCS>'
    send F10
    wait_for "status=1"
done
echo PASS

#!/usr/bin/env bash
# The throughput of a child writing 50 MB of text to its terminal: run from
# the shell's command line, and the same command run in a plain tmux pane, in
# the same run. Both are timed from the Enter that starts the command until
# the result is on the screen: for the shell, its panel drawn again; for the
# plain pane, a marker echoed after the command. Goal: the shell no slower
# than tmux.
source "$(dirname "$0")/bench_lib.sh"

BYTES=50000000
PRODUCER="yes 123456789 | head -c $BYTES"

D="$WORK/drive"
mkdir -p "$D"
echo x >"$D/README.TXT"

mbps() { awk -v b="$BYTES" -v s="$1" 'BEGIN { printf "%.1f", b / 1e6 / s }'; }

# Polls the screen until the check (a function over the screen text) holds.
wait_screen() {
    local check=$1 limit=${2:-300} end s
    end=$(($(date +%s) + limit))
    while :; do
        s=$(screen)
        "$check" "$s" && return 0
        [ "$(date +%s)" -lt "$end" ] || die "timed out in $check"
        sleep 0.01
    done
}
panel_gone() { ! grep -qF "╔" <<<"$(head -n 1 <<<"$1")"; }
panel_back() { grep -qF "╔" <<<"$(head -n 1 <<<"$1")" && grep -qF "10Quit" <<<"$1"; }
marker_shown() { grep -qxF "DONE-42" <<<"$1"; }

# Directly in tmux.
start_pane direct
type_line "cd $D"
"${TMUX_CMD[@]}" send-keys -t "$PANE" -l "$PRODUCER; echo DONE-\$((6*7))"
sleep 0.3
t0=$(now)
key Enter
wait_screen marker_shown
t1=$(now)
direct_s=$(elapsed "$t0" "$t1")

# Through the shell.
start_pane shell
type_line "cd $D && BLUEPANEL_DRIVES='C=$D' exec $QBIN"
wait_for "10Quit"
wait_for "readme.txt"
sleep 0.3
text "$PRODUCER"
wait_for "head -c $BYTES"
sleep 0.3
t0=$(now)
key Enter
wait_screen panel_gone 30
wait_screen panel_back
t1=$(now)
shell_s=$(elapsed "$t0" "$t1")
key F10

echo "child: $PRODUCER ($BYTES bytes)"
echo "tmux directly: $direct_s s  $(mbps "$direct_s") MB/s"
echo "through shell: $shell_s s  $(mbps "$shell_s") MB/s"
awk -v s="$shell_s" -v d="$direct_s" 'BEGIN { printf "shell / tmux:  %.3f\n", s / d }'

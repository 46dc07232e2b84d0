#!/usr/bin/env bash
# The bytes a real terminal (tmux) receives for single keys: Down inside the
# visible part of the panel, Down past the page edge in a directory of 1500
# similar names, typed characters, and Esc clearing three characters. One
# count each, and the bytes shown with cat -v. Goals: Down inside the page at
# most 62 bytes for the two names, plus the changed cells of the info pane's
# host-name row (here one: a cursor move and the character, 9 bytes, and 8
# more where the colour must change back from the cursor bar's); a typed
# character at most 6, the first after a move 9 (the colour the host-name
# row left); Esc on three characters at most 12. terminal_bytes_bench prints
# the floor of each change next to these.
source "$(dirname "$0")/bench_lib.sh"

D="$WORK/drive" B="$WORK/big"
mkdir -p "$D" "$B"
for i in 0 1 2 3 4 5 6 7 8 9; do echo "$i" >"$D/FILE$i.TXT"; done
for i in $(seq -w 0 1499); do : >"$B/report_2024_$i.txt"; done

# Counts what the terminal receives for one key ($2: a tmux key, or -l TEXT).
measure() {
    local label=$1 out="$WORK/key.bytes"
    shift
    : >"$out"
    "${TMUX_CMD[@]}" pipe-pane -o -t "$PANE" "cat >> '$out'"
    sleep 0.2
    "${TMUX_CMD[@]}" send-keys -t "$PANE" "$@"
    sleep 0.5
    "${TMUX_CMD[@]}" pipe-pane -t "$PANE"
    sleep 0.1
    printf '%s: %d bytes\n  ' "$label" "$(wc -c <"$out")"
    cat -v "$out"
    echo
}

start_pane down
type_line "cd $D && BLUEPANEL_DRIVES='C=$D;D=$B' exec $QBIN"
wait_for "10Quit"
wait_for "file9.txt"
sleep 0.5
for n in 1 2 3 4 5; do measure "Down key $n" Down; done
for ch in e c h o; do measure "typed '$ch'" -l "$ch"; done
keys BSpace BSpace BSpace BSpace
for ch in a b c; do "${TMUX_CMD[@]}" send-keys -t "$PANE" -l "$ch"; sleep 0.15; done
measure "Esc on three characters" Escape

# The big directory: to the page's last row, then past it.
text 'D:'
key Enter
wait_for "report~1.txt" 20
sleep 0.5
for ((i = 0; i < 19; i++)); do key Down; sleep 0.05; done
sleep 0.5
for n in 1 2 3; do measure "Down past the page edge $n" Down; done
key F10

#!/usr/bin/env bash
# The bytes the terminal view writes for one Down key inside the visible part
# of the panel, as a real terminal (tmux) receives them. Five keys, one count
# each, and the bytes shown with cat -v. Goal: at most 80 bytes per key.
source "$(dirname "$0")/bench_lib.sh"

D="$WORK/drive"
mkdir -p "$D"
for i in 0 1 2 3 4 5 6 7 8 9; do echo "$i" >"$D/FILE$i.TXT"; done

start_pane down
type_line "cd $D && BLUEPANEL_DRIVES='C=$D' exec $BIN"
wait_for "10Quit"
wait_for "file9.txt"
sleep 0.5

for n in 1 2 3 4 5; do
    out="$WORK/down$n.bytes"
    : >"$out"
    "${TMUX_CMD[@]}" pipe-pane -o -t "$PANE" "cat >> '$out'"
    sleep 0.2
    key Down
    sleep 0.5
    "${TMUX_CMD[@]}" pipe-pane -t "$PANE"
    sleep 0.1
    printf 'Down key %d: %d bytes\n' "$n" "$(wc -c <"$out")"
    printf '  '; cat -v "$out"; echo
done

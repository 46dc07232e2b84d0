#!/usr/bin/env bash
# A program on the command line reads its keys in the modes it set, as it
# would directly in a terminal: a small program that prints the bytes of
# every read, in its normal mode and after switching on application cursor
# keys, run in the shell and directly in a tmux pane of its own. Directly,
# tmux sends Home and End as ESC [ 1 ~ and ESC [ 4 ~ (its own terminal's
# keys) and keypad Enter in numeric mode as LF where xterm sends CR;
# under the shell the child's terminal description is xterm's, whose
# Home and End are ESC O H and ESC O F in application mode. The keypad's
# keys (tmux sends them to the shell in its keypad mode, as SS3) reach the
# program as digits and operators, and as SS3 once it has switched its
# keypad mode on (ESC =).
source "$(dirname "$0")/lib.sh"
cp "$(dirname "$0")/programs/key_bytes.pl" "$WORK/kb.pl"
KEYS=(Up Down Home End PPage F5 C-Right M-x KP0 KP5 KP+ KP/ KPEnter)

# The bytes a program reads for each key of KEYS, in hex: normal mode, then
# application mode.
normal_want=("1b 5b 41" "1b 5b 42" "1b 5b 48" "1b 5b 46" "1b 5b 35 7e" "1b 5b 31 35 7e" "1b 5b 31 3b 35 43" "1b 78"
    "30" "35" "2b" "2f" "0d")
app_want=("1b 4f 41" "1b 4f 42" "1b 4f 48" "1b 4f 46" "1b 5b 35 7e" "1b 5b 31 35 7e" "1b 5b 31 3b 35 43" "1b 78"
    "1b 4f 70" "1b 4f 75" "1b 4f 6b" "1b 4f 6f" "1b 4f 4d")

# Presses the keys in pane $1 and prints the reads the program reported.
reads_in() {
    local pane=$1 k
    for k in "${KEYS[@]}"; do
        "${TMUX_CMD[@]}" send-keys -t "$pane" "$k"
        sleep 0.1
    done
    sleep 0.3
    "${TMUX_CMD[@]}" capture-pane -t "$pane" -p | sed -n 's/^read: //p' | tail -n "${#KEYS[@]}"
    "${TMUX_CMD[@]}" send-keys -t "$pane" q
}

# Compares the reads with the wanted bytes, key by key; $3 names keys whose
# bytes may differ (a tmux pane's own forms).
check_reads() {
    local what=$1 got=$2 except=${3:-} i line
    shift 3
    local want=("$@")
    mapfile -t lines <<<"$got"
    for i in "${!KEYS[@]}"; do
        line=${lines[$i]:-}
        case " $except " in *" ${KEYS[$i]} "*) continue ;; esac
        [ "$line" = "${want[$i]}" ] || fail "$what: ${KEYS[$i]} read as [$line], want [${want[$i]}]"
    done
}

start_pane
start_shell "$WORK"
"${TMUX_CMD[@]}" new-session -d -s direct -x 80 -y 25 \
    "env -i PATH=/usr/bin:/bin TERM=xterm-256color LANG=C.UTF-8 bash --norc --noprofile"

for mode in normal appkeys; do
    arg=$([ "$mode" = appkeys ] && echo appkeys || true)
    if [ "$mode" = appkeys ]; then want=("${app_want[@]}"); else want=("${normal_want[@]}"); fi

    enter_line "perl kb.pl $arg"
    wait_for ready
    shell_reads=$(reads_in t)
    wait_panel
    check_reads "under the shell, $mode mode" "$shell_reads" "" "${want[@]}"

    "${TMUX_CMD[@]}" send-keys -t direct "clear; perl $WORK/kb.pl $arg" Enter
    for _ in $(seq 1 "$WAIT_TENTHS"); do
        "${TMUX_CMD[@]}" capture-pane -t direct -p | grep -q ready && break
        sleep 0.1
    done
    direct_reads=$(reads_in direct)
    check_reads "directly in tmux, $mode mode" "$direct_reads" "Home End KPEnter" "${want[@]}"
done

# Ctrl-C still ends a program that left the terminal's signals on.
enter_line "sleep 30"
sleep 0.3
keys C-c
wait_panel
keys F10
wait_for "status=1"
echo PASS

#!/usr/bin/env bash
# One Esc stops a tree walk of F2, F3 and F5 after the file in hand, and is
# not acted on afterwards (the command line keeps its text). The shell is
# held (SIGSTOP) mid-walk while the Esc reaches its terminal and the files
# done are counted; let go, it may finish the one file it was on, no more.
source "$(dirname "$0")/lib.sh"

# Each walk in a drive of its own, BIG its only entry at first.
E="$WORK/other"
mkdir -p "$E"
for w in copy move delete; do
    mkdir -p "$WORK/$w/BIG"
    (cd "$WORK/$w/BIG" && seq -f 'f%05g' 1 10000 | xargs touch)
done
# A read-only file in the tree to delete, kept: the walk then looks at
# every file, at the slow disk's pace, rather than deleting by the names;
# and each removal takes a while too (BP_SLOW_UNLINK), however the walk
# learnt what it removes.
touch "$WORK/delete/BIG/f00000"
chmod 0444 "$WORK/delete/BIG/f00000"
SHIM=$(slow_disk_shim)
# The shell runs under a plain sh that reads command lines, the pane's own
# program: no job-control shell takes the terminal back while it is held,
# and tmux, which goes on with a stopped pane program, does not see it
# stop. Each look at a file of BIG takes a little while, so that the walk
# is still under way when it is caught.
"${TMUX_CMD[@]}" new-session -d -s t -x 80 -y 25 "sh -c 'while IFS= read -r line; do eval \"\$line\"; done'"
"${TMUX_CMD[@]}" set-option -t t status off >/dev/null
"${TMUX_CMD[@]}" set-option -g escape-time 0 >/dev/null
start_held_shell() {
    D=$1
    "${TMUX_CMD[@]}" send-keys -t t "clear; cd '$D' && env -i PATH=/usr/bin:/bin HOME=$WORK TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 LD_PRELOAD='$SHIM' BP_SLOW_DIR='$D/BIG' BP_SLOW_STAT=0.0005 BP_SLOW_UNLINK=0.0005 BLUEPANEL_DRIVES='C=$D;D=$E' $QBIN; echo status=\$?" Enter
    wait_for "10Quit"
    # Text on the command line, which an Esc acted on afterwards would clear.
    text 'echo kept'
}

# Bytes waiting in the shell's terminal for it to read.
tty_waiting() {
    perl -e 'open(my $t, "<", "/proc/$ARGV[0]/fd/0") or die; my $n = pack("L", 0);
             ioctl($t, 0x541B, $n) or die; print unpack("L", $n), "\n";' "$1"
}

files_in() { find "$1" -maxdepth 1 -type f 2>/dev/null | wc -l; }

# Waits up to a minute: the walk counts the tree first, at the slow disk's pace.
wait_long() { wait_for "$1" 60; }

# $1: how the files done are counted (a command); $2: the walk's word on
# screen; $3: the files it has to do. Holds the shell mid-walk, sends one
# Esc, lets go.
stop_walk() {
    local count=$1 word=$2 total=$3 pid before after
    wait_long "$word"
    pid=$(shell_pid)
    kill -STOP "$pid"
    for _ in $(seq 1 "$WAIT_TENTHS"); do
        [ "$(ps -o stat= -p "$pid" | cut -c1)" = T ] && break
        sleep 0.05
    done
    before=$($count)
    "${TMUX_CMD[@]}" send-keys -t t Escape
    for _ in $(seq 1 "$WAIT_TENTHS"); do
        [ "$(tty_waiting "$pid")" -ge 1 ] && break
        sleep 0.05
    done
    [ "$(tty_waiting "$pid")" -ge 1 ] || fail "the Esc did not reach the shell's terminal"
    kill -CONT "$pid"
    wait_long 'Остановлено: сделанное цело'
    after=$($count)
    [ "$before" -lt "$total" ] || fail "$word: the walk was not caught under way ($before done)"
    [ $((after - before)) -le 1 ] || fail "$word: $((after - before)) files done after the Esc (held at $before)"
    echo "$word: held at $before files done, stopped at $after"
    keys Space
    wait_gone 'Остановлено: сделанное цело'
    wait_row 24 'C:\>echo kept'
}

# F2 of BIG to a new directory of the same drive.
start_held_shell "$WORK/copy"
keys Home F2
wait_for 'Copy BIG to'
text 'COPY'
keys Enter
copied() { files_in "$D/COPY"; }
stop_walk copied Копирую 10000
[ "$(files_in "$D/BIG")" -eq 10000 ] || fail "F2 touched the source"
keys F10
wait_for "status=1"

# F3 of BIG to the other drive: a move, file by file.
start_held_shell "$WORK/move"
keys Home F3
wait_for 'Rename BIG to'
text 'D:\'
keys Enter
moved() { files_in "$E/BIG"; }
stop_walk moved Переношу 10000
[ $(($(files_in "$D/BIG") + $(files_in "$E/BIG"))) -eq 10000 ] || fail "F3 lost or doubled files"
keys F10
wait_for "status=1"

# F5 of BIG.
start_held_shell "$WORK/delete"
deleted() { echo $((10001 - $(files_in "$D/BIG"))); }
keys Home F5
wait_for 'Delete file(s)? (Y/N)'
keys y
wait_long 'Удалить директорий BIG со всем,'
keys y
wait_long 'Только для чтения: 1. Удалить и их? (Y/N)'
keys n
stop_walk deleted Удаляю 10000
[ "$(files_in "$D/BIG")" -gt 0 ] || fail "F5 left nothing"

keys F10
wait_for "status=1"
echo PASS

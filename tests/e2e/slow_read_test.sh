#!/usr/bin/env bash
# A directory read that takes long shows its notice while it still runs: at
# start-up over the empty frame (or over the blank screen, for the listing
# that names the start directory), and on Enter, whether the names or the
# entries' details are slow (a slow disk preloaded into the shell).
source "$(dirname "$0")/lib.sh"

SHIM=$(slow_disk_shim)
D="$WORK/drive"
mkdir -p "$D/SLOW"
for n in 1 2 3 4 5 6; do echo "$n" >"$D/SLOW/slow$n"; done
NOTICE='Читаю каталог...'
start_pane

# The shell with the slow disk: $1 the directory to start in, then the
# slow-disk settings.
start_slow() {
    local dir=$1
    shift
    type_line "clear; cd '$dir' && env ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 LD_PRELOAD='$SHIM' BP_SLOW_DIR='$D/SLOW' $* BLUEPANEL_DRIVES='C=$D' $QBIN; echo status=\$?"
}

# Waits for the notice and checks that the read it stands for is still
# running: the slow directory's entries are not shown yet. Prints how long
# the notice took to come.
notice_while_reading() {
    local what=$1 from=$2 now
    for _ in $(seq 1 200); do
        if screen | grep -qF "$NOTICE"; then
            screen | grep -q 'slow[1-6]' && fail "$what: the notice came only after the read"
            now=$(date +%s%N)
            echo "$what: notice after $(((now - from) / 1000000)) ms"
            return 0
        fi
        sleep 0.05
    done
    fail "$what: no notice during a slow read"
}

# Keys are sent without waiting for the shell to settle, as it will be busy
# reading. The directory read takes 4 s at start-up.
from=$(date +%s%N)
start_slow "$D/SLOW" BP_SLOW_READDIR=4
notice_while_reading "start-up, slow names" "$from"
wait_for 'slow6'
wait_gone "$NOTICE"
row 1 | grep -qF 'C:\SLOW' || fail "start-up: the panel is not the slow directory's"
keys F10
wait_for "status=1"

# Naming the start directory reads its parent before the shell draws: the
# notice comes over the blank screen.
type_line "clear; cd '$D/SLOW' && env ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 LD_PRELOAD='$SHIM' BP_SLOW_DIR='$D' BP_SLOW_READDIR=3 BLUEPANEL_DRIVES='C=$D' $QBIN; echo status=\$?"
wait_for "$NOTICE"
screen | grep -qF '10Quit' && fail "start-up, slow parent: the notice came only after the shell drew"
wait_for 'slow6'
wait_gone "$NOTICE"
keys F10
wait_for "status=1"

# Enter on SLOW in a shell started in the drive's root with the settings.
enter_slow() {
    local what=$1 from
    shift
    start_slow "$D" "$@"
    wait_panel
    wait_for 'SLOW'
    from=$(date +%s%N)
    "${TMUX_CMD[@]}" send-keys -t t Enter
    notice_while_reading "$what" "$from"
    wait_for 'slow6'
    wait_gone "$NOTICE"
}

# Each entry's details take 0.7 s: the names come at once, the stats do not.
enter_slow "Enter, slow entries" BP_SLOW_STAT=0.7
# Back out: the way up is read again, quickly, and the notice stays away.
keys Enter
wait_row 24 'C:\>'
screen | grep -qF "$NOTICE" && fail "a quick read left the notice"
keys F10
wait_for "status=1"

# The names take 2 s on Enter.
enter_slow "Enter, slow names" BP_SLOW_READDIR=2
keys F10
wait_for "status=1"
echo PASS

#!/usr/bin/env bash
# The time of the command interpreter's copy of one big file (1 GiB; 256 MiB
# when the disk has under 5 GB free) alternated with cp of the same file in
# one run, and F2 in the shell once. Source and destination are on one file
# system, mounted as drives C: and D:. Goal: within 5 % of cp.
source "$(dirname "$0")/bench_lib.sh"

S="$WORK/src" T="$WORK/dst"
mkdir -p "$S" "$T"
free_kb=$(df -Pk "$WORK" | awk 'NR == 2 { print $4 }')
if [ "$free_kb" -lt $((5 * 1000 * 1000)) ]; then
    size=$((256 * 1024 * 1024)) size_name="256 MiB (under 5 GB free)"
else
    size=$((1024 * 1024 * 1024)) size_name="1 GiB"
fi
head -c "$size" /dev/urandom >"$S/BIG.BIN"
sync

size_of() { stat -c %s "$1" 2>/dev/null || echo 0; }
# The shell names the copy as the panel shows the entry (lower case).
copy_size() {
    local f
    for f in "$T"/[bB][iI][gG].[bB][iI][nN]; do size_of "$f"; return; done
}

# cp and the interpreter's COPY, alternated in one run, each onto a new
# destination with the source in the page cache.
ROUNDS=${ROUNDS:-5}
cp_runs=() cmd_runs=()
for ((r = 0; r < ROUNDS; r++)); do
    t0=$(now)
    cp "$S/BIG.BIN" "$T/BIG.BIN"
    t1=$(now)
    cp_runs+=("$(elapsed "$t0" "$t1")")
    [ "$(size_of "$T/BIG.BIN")" -eq "$size" ] || die "cp made a short copy"
    rm -f "$T/BIG.BIN"
    sync
    t0=$(now)
    (cd "$S" && BLUEPANEL_DRIVES="C=$S;D=$T" "$CMD_BIN" /C 'copy C:\BIG.BIN D:\' >/dev/null)
    t1=$(now)
    cmd_runs+=("$(elapsed "$t0" "$t1")")
    [ "$(size_of "$T/BIG.BIN")" -eq "$size" ] || die "the interpreter made a short copy"
    rm -f "$T/BIG.BIN"
    sync
done

# The shell: F2 on the cursor file, the destination typed, timed from Enter
# until the copy is whole and the panel is back without the dialog.
start_pane copy
type_line "cd $S && BLUEPANEL_DRIVES='C=$S;D=$T' exec $QBIN"
wait_for "10Quit"
wait_for "big.bin"
sleep 0.3
key F2
wait_for "Copy file(s)"
keys BSpace BSpace BSpace BSpace
text 'D:\'
wait_for 'D:\'
sleep 0.3
t0=$(now)
key Enter
end=$(($(date +%s) + 300))
until [ "$(copy_size)" -eq "$size" ]; do
    [ "$(date +%s)" -lt "$end" ] || die "no whole copy after 300 s"
    sleep 0.01
done
t_file=$(now)
end=$(($(date +%s) + 60))
while :; do
    s=$(screen)
    if grep -qF "10Quit" <<<"$s" && grep -qF "big.bin" <<<"$s" && ! grep -qF "Copy file(s)" <<<"$s"; then break; fi
    [ "$(date +%s)" -lt "$end" ] || die "the panel did not come back"
    sleep 0.01
done
t1=$(now)
shell_s=$(elapsed "$t0" "$t1")
file_s=$(elapsed "$t0" "$t_file")
key F10
rm -f "$S"/* "$T"/*

echo "file: $size_name, $ROUNDS alternated rounds (min / median / max)"
echo "cp:                      $(spread "${cp_runs[@]}") s"
echo "bluepanel-command copy:  $(spread "${cmd_runs[@]}") s"
echo "shell F2 (file whole):   $file_s s (one run)"
echo "shell F2 (panel back):   $shell_s s"
awk -v m="$(median "${cmd_runs[@]}")" -v c="$(median "${cp_runs[@]}")" -v s="$shell_s" 'BEGIN {
    printf "interpreter / cp (medians): %.3f\n", m / c
    printf "shell once / cp median:     %.3f\n", s / c
}'

#!/usr/bin/env bash
# A copy into another directory leaves the shell's screen as it was: the
# interpreter's messages of the copy steps must not scroll the panel, the info
# pane or the key bar out of place.
source "$(dirname "$0")/lib.sh"

D="$WORK/drive"
mkdir -p "$D/DEST"
for f in A B; do echo "content $f" >"$D/$f.TXT"; done
start_pane
start_shell "$D"

keys End Enter
wait_row 24 'C:\DEST>'
keys F7 Enter
wait_row 24 'C:\>'
# The free space may change meanwhile through anything else on the host, and
# DEST's time is the time of the copy into it.
shown() {
    screen | sed -e 's/free space [0-9]*/free space N/' \
        -e 's/[ 0-9][0-9]\.[0-9][0-9]\.[0-9][0-9]│ [ 0-9][0-9]\.[0-9][0-9]/DD.MM.YY│ HH.MM/'
}
keys Home IC IC
before=$(shown)
keys F2
wait_for 'Copy 2 files to'
keys Enter
wait_file "$D/DEST" A.TXT
wait_file "$D/DEST" B.TXT
for _ in $(seq 1 "$WAIT_TENTHS"); do
    [ "$(shown)" = "$before" ] && break
    sleep 0.1
done
[ "$(shown)" = "$before" ] || fail "screen after the copy differs: $(diff <(echo "$before") <(shown))"

keys F10
wait_for "status=1"
echo PASS

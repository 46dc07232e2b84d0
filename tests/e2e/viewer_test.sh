#!/usr/bin/env bash
# The file viewer in a real terminal: Alt-F3 (and Shift-F3) as tmux sends
# them, a log file read and a word found in it, again, the hex view, a
# UTF-8 line shown by code page 866 glyphs, and Esc back to the panel as it
# was.
source "$(dirname "$0")/lib.sh"

D="$WORK/drive"
mkdir -p "$D"
{
    for i in $(seq 1 300); do printf 'Jan  1 10:%02d:%02d host cron[%d]: job %d done\n' $((i / 60)) $((i % 60)) $((1000 + i)) "$i"; done
    printf 'Jan  1 11:00:00 host kernel: disk sda failing\n'
    for i in $(seq 301 400); do printf 'Jan  1 11:%02d:%02d host cron[%d]: job %d done\n' $((i / 60 % 60)) $((i % 60)) $((1000 + i)) "$i"; done
    printf 'Jan  1 12:00:00 host kernel: DISK sdb failing — снова\n'
} >"$D/system.log"
start_pane
start_shell "$D"
panel=$(screen)

keys Down M-F3
wait_for ' system.log '
row 1 | grep -qE 'Text +0/[0-9]+ +[0-9]+%' || fail "title: [$(row 1)]"
row 2 | grep -qF 'job 1 done' || fail "first line: [$(row 2)]"
row 25 | grep -qF '7Search 8Next' || fail "key bar: [$(row 25)]"

keys F7
wait_for 'Search'
text "failing"
keys Enter
wait_row 2 'Jan  1 11:00:00 host kernel: disk sda failing'
keys F8
wait_for 'DISK sdb failing - снова'
row 2 | grep -qF 'DISK sdb failing' || fail "next match not first: [$(row 2)]"
keys F8
wait_for 'Не найдено: failing'
keys x
wait_gone 'Не найдено'

keys Home F4
wait_for '0000000000  4A 61 6E 20 20 31 20 31 30 3A 30 30 3A 30 31 20  Jan  1 10:00:01'
keys End
row 1 | grep -qE 'Hex +[0-9]+/[0-9]+ 100%' || fail "hex end title: [$(row 1)]"
keys Escape
wait_for '10Quit'
[ "$(screen)" = "$panel" ] || fail "the panel is not as it was after Esc"

# Shift-F3 opens it too.
keys Down S-F3
wait_for ' system.log '
keys F10
wait_for '10Quit'
keys F10
wait_for "status=1"
echo PASS

#!/usr/bin/env bash
# The shell starts in an 80x25 terminal with its key bar, and F10 ends it with
# exit status 1, leaving the terminal usable.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/drive/DOCS"
echo hello >"$WORK/drive/readme.txt"
start_pane
type_line "cd $WORK/drive && BLUEPANEL_DRIVES='C=$WORK/drive' $BIN; echo status=\$?"
wait_for "1Help"
expect_row 25 "1Help  2Copy   3Renmov 4Mkdir  5Delete 6Edit   7Pathmem8Memory 9Fl/Brf 10Quit"
expect_row 24 'C:\>'
colour=$(screen_colour | sed -n 25p)
case "$colour" in *42m*) ;; *) fail "key bar is not on green: $colour" ;; esac
case "$colour" in *95m*|*1\;35m*|*35\;1m*|*38\;5\;13m*) ;; *) fail "F-key numbers not light magenta: $colour" ;; esac
row 3 | grep -q 'DOCS' || fail "panel does not list DOCS"

keys F10
wait_for "status=1"
# The terminal is usable again: the pane's shell runs a command.
type_line "echo alive"
wait_for "alive"
echo PASS

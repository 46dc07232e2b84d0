#!/usr/bin/env bash
# The shell starts in an 80x25 terminal with its key bar, and F10 ends it with
# exit status 1, leaving the terminal usable.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/drive/DOCS"
echo hello >"$WORK/drive/readme.txt"
start_pane
type_line "cd $WORK/drive && BLUEPANEL_DRIVES='C=$WORK/drive' $QBIN; echo status=\$?"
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

# Started in a directory removed meanwhile, the shell opens its nearest
# existing parent.
mkdir -p "$WORK/drive/DOCS/GONE/DEEP"
type_line "clear; cd '$WORK/drive/DOCS/GONE/DEEP' && rm -r '$WORK/drive/DOCS/GONE' && BLUEPANEL_DRIVES='C=$WORK/drive' $QBIN; echo status=\$?"
wait_for "10Quit"
expect_row 24 'C:\DOCS>'
keys F10
wait_for "status=1"

# A start-up error is said once, with the program's name before it.
type_line "clear; BLUEPANEL_DRIVES=bad $QBIN 2>'$WORK/err'; echo status=\$?"
wait_for "status=2"
[ "$(cat "$WORK/err")" = 'bluepanel: drive table: "bad" is not of the form X=/directory' ] ||
    fail "start-up error: $(cat "$WORK/err")"
echo PASS

#!/usr/bin/env bash
# The keypad's + and * and Alt-. as a terminal sends them (tmux, keypad-
# transmit mode): the .c files of a tree marked by a mask and copied, a
# dot-file shown and copied, and keypad + typed after text on the line.
source "$(dirname "$0")/lib.sh"

D="$WORK/proj"
mkdir -p "$D/out"
for f in main.c util.c a_long_module_name.c; do echo "/* $f */" >"$D/$f"; done
echo '#pragma once' >"$D/util.h"
printf 'build/\n' >"$D/.gitignore"
start_pane
start_shell "$D"
keys KP+
wait_for "Mark files"
keys BSpace BSpace BSpace
text '*.c'
keys Enter
wait_gone "Mark files"
keys F2
wait_for "Copy 3 files to"
text 'OUT'
keys Enter
wait_file "$D/out" main.c
wait_file "$D/out" util.c
wait_file "$D/out" a_long_module_name.c
[ ! -e "$D/out/util.h" ] || fail "the mask *.c copied util.h"
# Hidden: not listed, then shown with Alt-.; the info pane says so.
screen | grep -qi 'gitign' && fail ".gitignore listed before Alt-."
keys M-.
wait_for "Hidden entries shown"
# The drive's root: no "..", a_long~1.c first, then the dot-file.
row 4 | grep -qF 'gitign~1' || fail "Alt-.: .gitignore not listed on row 4"
keys Down F2
wait_for "Copy gitign~1 to"
text 'OUT'
keys Enter
wait_file "$D/out" .gitignore
[ "$(cat "$D/out/.gitignore")" = "build/" ] || fail "the dot-file's copy differs"
# Typed after text, keypad + is the character; keypad * with an empty line
# turns the marks of the files over.
keys Escape
text 'echo 1'
keys KP+
wait_for 'C:\>echo 1+'
keys Escape KP*
# Four of the five files in yellow (93), the fifth under the cursor bar.
marked_rows() { screen_colour | sed -n 3,12p | grep -c $'\e\\[93m' || true; }
for _ in $(seq 1 "$WAIT_TENTHS"); do
    [ "$(marked_rows)" -ge 4 ] && break
    sleep 0.1
done
[ "$(marked_rows)" -ge 4 ] || fail "keypad *: the files are not marked"
keys F10
wait_for "status=1"
echo PASS

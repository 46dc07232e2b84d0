#!/usr/bin/env bash
# The terminal as people use it: a paste reaches the command line whole,
# Cyrillic is typed and reaches the command as UTF-8, a terminal that cannot
# address its cursor is refused, and an empty drive root is drawn in the
# panel's colours.
source "$(dirname "$0")/lib.sh"

D="$WORK/drive"
mkdir -p "$D/SUB" "$WORK/empty"
start_pane
start_shell "$D"

# A bracketed paste is typed whole; a line break in it presses nothing.
"${TMUX_CMD[@]}" set-buffer "echo pasted-text"
"${TMUX_CMD[@]}" paste-buffer -p -t t
wait_row 24 'C:\>echo pasted-text'
keys Enter
wait_panel
keys C-o
wait_user_screen
screen | grep -qx 'pasted-text' || fail "the pasted command did not run"
keys C-o
wait_panel
"${TMUX_CMD[@]}" set-buffer "$(printf 'echo one\necho two')"
"${TMUX_CMD[@]}" paste-buffer -p -t t
wait_row 24 'C:\>echo one'
sleep 0.3
row 1 | grep -q '^╔' || fail "a line break in a paste ran the command"
keys Escape

# Cyrillic typed on the command line reaches the command as UTF-8.
enter_line "echo привет"
wait_panel
keys C-o
wait_user_screen
screen | grep -qx 'привет' || fail "echo привет did not show привет"
keys C-o
wait_panel
# ...and in a dialog: F4 makes the directory named as typed.
keys F4
wait_for 'Make directory'
text "Папка"
keys Enter
wait_file "$D" "Папка"
keys F10
wait_for "status=1"

# An empty drive root: after F7, F4 then Esc, and F9 every cell of rows
# 1 to 23 is light grey on blue (tmux reports the cells up to the last one
# written; blanks erased after it it leaves out).
type_line "clear; cd '$WORK/empty' && BLUEPANEL_DRIVES='C=$WORK/empty' $QBIN; echo status=\$?"
wait_for "10Quit"
keys F7 F4 Escape F9
sleep 0.3
settle
"${TMUX_CMD[@]}" capture-pane -t t -p -e -N | sed -n 1,23p >"$WORK/colours"
perl -CS -e '
    my ($fg, $bg, $bad) = (-1, -1, 0);
    while (my $line = <STDIN>) {
        my $row = $.;
        chomp $line;
        my $col = 0;
        for my $part (split /(\e\[[0-9;]*m)/, $line) {
            if ($part =~ /^\e\[([0-9;]*)m$/) {
                for (split /;/, ($1 eq "" ? "0" : $1)) {
                    if ($_ == 0) { ($fg, $bg) = (-1, -1) }
                    elsif ($_ >= 30 && $_ <= 37) { $fg = $_ - 30 }
                    elsif ($_ >= 40 && $_ <= 47) { $bg = $_ - 40 }
                }
                next;
            }
            $col += length $part;
            $bad++, print "row $row: fg $fg bg $bg near column $col\n" if length $part && ($fg != 7 || $bg != 4);
        }
    }
    exit($bad ? 1 : 0);
' <"$WORK/colours" >"$WORK/bad" 2>&1 || fail "cells not light grey on blue: $(head -5 "$WORK/bad")"
keys F10
wait_for "status=1"

# A terminal type this host has no description of starts as xterm's and
# says so once on standard error, after the screen is given back.
type_line "clear; TERM=no-such-terminal-here BLUEPANEL_DRIVES='C=$D' $QBIN 2>'$WORK/err'; echo status=\$?"
wait_for "10Quit"
keys Down Up F10
wait_for "status=1"
[ "$(grep -c 'no-such-terminal-here.*has no description here' "$WORK/err")" = 1 ] ||
    fail "no single note of the stand-in description: $(cat "$WORK/err")"
grep -q 'ran as xterm-256color' "$WORK/err" || fail "the note does not name the description: $(cat "$WORK/err")"

# A terminal that cannot address its cursor: refused before the screen is taken.
type_line "clear; TERM=dumb $QBIN 2>'$WORK/err'; echo status=\$?"
wait_for "status=2"
grep -q 'cannot move its cursor' "$WORK/err" || fail "no message for TERM=dumb: $(cat "$WORK/err")"
echo PASS

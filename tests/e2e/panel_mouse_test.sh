#!/usr/bin/env bash
# The mouse in the panel, as the terminal reports it (the SGR form, sent
# into the pane as the outer terminal would): a click moves the cursor, the
# wheel three entries, a right click marks without moving, a key-bar label
# is its key, a question's Y and a dialog's buttons answer, a click beside
# a box does nothing, and a double click enters a directory. The reports
# are asked for only while the panel or one of its boxes waits: not in the
# viewer, not while a program runs, and never after the shell has ended,
# by F10 or by a signal.
source "$(dirname "$0")/lib.sh"

D="$WORK/drive"
mkdir -p "$D/SUB"
for f in a b c d e f g h; do echo "$f" >"$D/$f.txt"; done
echo inside >"$D/SUB/inside.txt"

flags() { "${TMUX_CMD[@]}" display-message -t t -p '#{mouse_standard_flag}#{mouse_sgr_flag}'; }
# A press and its release at column $1, row $2 (1-based); $3 the button
# code (0 left, 2 right, 64/65 the wheel, which has no release).
click() {
    local b=${3:-0} s
    s=$'\e'"[<$b;$1;$2M"
    [ "$b" -ge 64 ] || s+=$'\e'"[<$b;$1;$2m"
    "${TMUX_CMD[@]}" send-keys -t t -l "$s"
    sleep 0.08
    settle
}
double_click() {
    local one=$'\e'"[<0;$1;$2M"$'\e'"[<0;$1;$2m"
    "${TMUX_CMD[@]}" send-keys -t t -l "$one$one"
    sleep 0.08
    settle
}
# The 1-based column and row where the screen shows the text $1 (first
# match), plus $2 columns.
where() {
    screen | perl -CSD -ne 'BEGIN { ($t, $o) = @ARGV; @ARGV = () }
        if (($i = index($_, $t)) >= 0) { print $i + 1 + $o, " ", $., "\n"; exit }' "$1" "${2:-0}"
}
# The host name of the cursor entry, on the info pane's row 10.
cursor_name() { row 10 | sed 's/.*║ *//; s/ *$//'; }
expect_cursor() { [ "$(cursor_name)" = "$1" ] || fail "cursor on [$(cursor_name)], want [$1] ($2)"; }
wait_flags() {
    for _ in $(seq 1 "$WAIT_TENTHS"); do
        [ "$(flags)" = "$1" ] && return 0
        sleep 0.1
    done
    fail "mouse flags $(flags), want $1 ($2)"
}

start_pane
start_shell "$D"
wait_flags 11 "clicks in the SGR form asked for by the panel"

# Entries stand from row 3 on: a.txt on 3, c.txt on 5.
click 3 5
expect_cursor c.txt "a click on the entry"
click 30 7  # the date column of e.txt's row
expect_cursor e.txt "a click on another column of the row"
click 60 5  # the info pane: no entry
expect_cursor e.txt "a click beside the list"
click 10 20 65
expect_cursor h.txt "the wheel down"
click 10 20 64
expect_cursor e.txt "the wheel up"

# Right clicks mark e.txt and g.txt; the cursor stays on the entry clicked.
click 3 7 2
expect_cursor e.txt "a right click moves no further"
click 3 9 2
expect_cursor g.txt "a right click on another entry"
# F5 by its label; a click beside the question does nothing, its Y answers.
read -r x y <<<"$(where 5Delete 1)"
click "$x" "$y"
wait_for "Delete file(s)? (Y/N)"
click 3 3
sleep 0.3
screen | grep -qF "Delete file(s)? (Y/N)" || fail "a click beside the question answered it"
read -r x y <<<"$(where "(Y/N)" 1)"
click "$x" "$y"
wait_gone "(Y/N)"
for _ in $(seq 1 "$WAIT_TENTHS"); do [ ! -e "$D/e.txt" ] && [ ! -e "$D/g.txt" ] && break; sleep 0.1; done
[ ! -e "$D/e.txt" ] && [ ! -e "$D/g.txt" ] || fail "the marked files were not deleted: $(ls "$D")"
[ -e "$D/f.txt" ] && [ -e "$D/h.txt" ] || fail "an unmarked file went: $(ls "$D")"

# A double click on the directory enters it.
read -r x y <<<"$(where "SUB " 0)"
double_click "$x" "$y"
wait_for "C:\\SUB"

# F4 by its label: a click beside the dialog and on its field does nothing,
# Cancel cancels, the dialog's own button makes the directory.
read -r x y <<<"$(where 4Mkdir 1)"
click "$x" "$y"
wait_for "Make directory in"
text "other"
click 1 1
click 10 15
read -r x y <<<"$(where "Cansel" 0)"
click "$x" "$y"
wait_gone "Make directory in"
[ ! -e "$D/SUB/other" ] || fail "Cancel made the directory"
read -r x y <<<"$(where 4Mkdir 1)"
click "$x" "$y"
wait_for "Make directory in"
text "newdir"
read -r x y <<<"$(where "[  Make directory" 2)"
click "$x" "$y"
wait_gone "Make directory in"
for _ in $(seq 1 "$WAIT_TENTHS"); do [ -d "$D/SUB/newdir" ] && break; sleep 0.1; done
[ -d "$D/SUB/newdir" ] || fail "the dialog's button made no directory: $(ls "$D/SUB")"
wait_flags 11 "back in the panel after the dialog"

# The viewer has no use for the mouse: the terminal keeps its own.
read -r x y <<<"$(where "inside.txt" 0)"
click "$x" "$y"
expect_cursor inside.txt "a click in the directory entered"
keys M-F3
wait_for " inside.txt "
wait_flags 00 "in the viewer"
keys Escape
wait_panel
wait_flags 11 "back from the viewer"

# A program that does not ask for the mouse runs without reports.
enter_line "cat"
wait_user_screen
wait_flags 00 "while a program runs"
keys C-d
wait_panel
wait_flags 11 "back from the program"

# F10 by its label ends the shell, and the reports end with it.
read -r x y <<<"$(where 10Quit 1)"
click "$x" "$y"
wait_for "status=1"
wait_flags 00 "after F10"

# As does a signal.
start_shell "$D"
wait_flags 11 "started again"
kill -TERM "$(shell_pid)"
wait_for "status=143"
wait_flags 00 "after SIGTERM"
echo PASS

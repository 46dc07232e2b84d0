#!/usr/bin/env bash
# A program that asks for mouse reports gets them, in the form it asked for,
# as it would directly in a terminal: the shell turns the same mouse mode on
# in the outer terminal (tmux shows it in the pane's mouse flags) with the
# SGR form, and encodes each report again for the child. The panel's own
# mode is back once the program ends, and every mode is off when a signal
# ends the shell meanwhile.
source "$(dirname "$0")/lib.sh"
cp "$(dirname "$0")/programs/key_bytes.pl" "$WORK/kb.pl"

flags() { "${TMUX_CMD[@]}" display-message -t "$1" -p '#{mouse_standard_flag}#{mouse_sgr_flag}'; }
last_read() { "${TMUX_CMD[@]}" capture-pane -t "$1" -p | sed -n 's/^read: //p' | tail -n 1; }
# A left click on column 5 of row 3 as the outer terminal reports it in
# the SGR form: press, then release.
click() { "${TMUX_CMD[@]}" send-keys -t "$1" -l $'\e[<0;5;3M\e[<0;5;3m'; }
# Waits until the last read the program printed in pane $1 is $2: on a
# loaded machine the report takes a while to go through the shell.
read_is() { [ "$(last_read "$1")" = "$2" ]; }
read_as() { wait_until read_is "$@"; }
# Waits until pane $1's mouse flags are $2.
flags_is() { [ "$(flags "$1")" = "$2" ]; }
flags_are() { wait_until flags_is "$@"; }
hex() { printf '%s' "$1" | od -An -tx1 | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }

start_pane
start_shell "$WORK"
"${TMUX_CMD[@]}" new-session -d -s direct -x 80 -y 25 \
    "env -i PATH=/usr/bin:/bin TERM=xterm-256color LANG=C.UTF-8 bash --norc --noprofile"
"${TMUX_CMD[@]}" send-keys -t direct "cd $WORK; perl kb.pl mouse" Enter

# The panel asks for clicks of its own; the program's mode replaces them.
[ "$(flags t)" = "11" ] || fail "the panel's clicks not asked for: $(flags t)"
enter_line "perl kb.pl mouse"
wait_for ready
flags_are direct 11 || fail "directly, the program's clicks not asked for: $(flags direct)"
flags_are t 11 || fail "clicks in the SGR form not asked of the terminal: $(flags t), directly $(flags direct)"
click t
# tmux reads the whole report at once: one read, press and release.
want=$(hex $'\e[<0;5;3M\e[<0;5;3m')
read_as t "$want" || fail "the click read as [$(last_read t)], want [$want]"
"${TMUX_CMD[@]}" send-keys -t t q
wait_panel
[ "$(flags t)" = "11" ] || fail "the panel's clicks not asked for again after the program: $(flags t)"

# A child that asks for the original form gets it, whatever the terminal sent.
enter_line "perl kb.pl x10mouse"
wait_for ready
click t
want=$(hex $'\e[M %#\e[M#%#')
read_as t "$want" || fail "the click in the original form read as [$(last_read t)], want [$want]"

# Curses programs ask for the mouse in one sequence of two modes (ESC [ ?
# 1006 ; 1000 h): both take effect, and a click in the SGR form reaches them
# where it was made.
"${TMUX_CMD[@]}" send-keys -t t q
wait_panel
# The column (1-based, in characters) and row of the first place text shows.
cell_of() { screen | perl -CSD -ne 'BEGIN { $t = shift } if (($i = index($_, $t)) >= 0) { print $i + 1, " $.\n"; exit }' "$1"; }
sgr_click() { "${TMUX_CMD[@]}" send-keys -t t -l $'\e[<0;'"$1;$2"$'M\e[<0;'"$1;$2"'m'; }
wait_mouse() {
    flags_are t 11 || fail "the program's mouse modes did not reach the terminal: $(flags t)"
}
line() { "${TMUX_CMD[@]}" send-keys -t t -l "$1"; keys Enter; }
# A program may still be setting up when its first frame shows, and drop
# a click meanwhile: each clicks again until what the click does shows
# (waiting long enough that a click taken is not followed by another).
click_until() {
    local col=$1 row=$2 check=$3
    for _ in $(seq 1 10); do
        sgr_click "$col" "$row"
        for _ in $(seq 1 20); do
            sleep 0.1
            $check && return 0
        done
    done
    fail "a click on column $col of row $row did nothing"
}

# (the command line holds 64 characters)
line "dialog --stdout --menu Pick 12 40 4 a Alpha c Gamma >picked"
wait_for Gamma
wait_mouse
gamma_chosen() { screen_colour | grep -F 'Gamma' | grep -qF $'\e[44mGamma'; }
gamma_chosen && fail "dialog: Gamma chosen before the click"
click_until $(cell_of Gamma) gamma_chosen
keys Enter
wait_panel
[ "$(cat "$WORK/picked")" = c ] || fail "dialog: the click on Gamma picked [$(cat "$WORK/picked")]"

line "htop"
wait_for "F10Quit"
wait_mouse
htop_gone() { ! screen | grep -qF "F10Quit"; }
click_until $(cell_of "Quit") htop_gone
wait_panel

printf 'line one\nline two\nline three\n' >"$WORK/n.txt"
line "nano -m n.txt"
wait_for "line three"
wait_mouse
read -r col row < <(cell_of "two")
at_two() { [ "$(cursor)" = "$((col - 1)),$((row - 1))" ]; }
at_two && fail "nano: the cursor is on the clicked cell before the click"
click_until "$col" "$row" at_two
"${TMUX_CMD[@]}" send-keys -t t -l X
wait_for "line Xtwo"
keys C-x
wait_for "Save modified buffer"
keys y
wait_for "File Name to Write"
keys Enter
wait_panel
[ "$(sed -n 2p "$WORK/n.txt")" = "line Xtwo" ] || fail "nano: the click did not place the cursor: $(cat "$WORK/n.txt")"

enter_line "perl kb.pl x10mouse"
wait_for ready
sleep 0.3

# A signal that ends the shell while the child has the mouse turns it off.
kill -TERM "$(shell_pid)"
wait_for "status=143"
[ "$(flags t)" = "00" ] || fail "mouse mode left on after SIGTERM: $(flags t)"
echo PASS

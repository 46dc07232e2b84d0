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
click() { "${TMUX_CMD[@]}" send-keys -t "$1" -l $'\e[<0;5;3M\e[<0;5;3m'; sleep 0.3; }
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
sleep 0.3
[ "$(flags t)" = "$(flags direct)" ] || fail "mouse flags under the shell $(flags t), directly $(flags direct)"
[ "$(flags t)" = "11" ] || fail "clicks in the SGR form not asked of the terminal: $(flags t)"
click t
# tmux reads the whole report at once: one read, press and release.
want=$(hex $'\e[<0;5;3M\e[<0;5;3m')
[ "$(last_read t)" = "$want" ] || fail "the click read as [$(last_read t)], want [$want]"
"${TMUX_CMD[@]}" send-keys -t t q
wait_panel
[ "$(flags t)" = "11" ] || fail "the panel's clicks not asked for again after the program: $(flags t)"

# A child that asks for the original form gets it, whatever the terminal sent.
enter_line "perl kb.pl x10mouse"
wait_for ready
sleep 0.3
click t
want=$(hex $'\e[M %#\e[M#%#')
[ "$(last_read t)" = "$want" ] || fail "the click in the original form read as [$(last_read t)], want [$want]"

# A signal that ends the shell while the child has the mouse turns it off.
kill -TERM "$(shell_pid)"
wait_for "status=143"
[ "$(flags t)" = "00" ] || fail "mouse mode left on after SIGTERM: $(flags t)"
echo PASS

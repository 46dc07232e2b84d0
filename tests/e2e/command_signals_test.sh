#!/usr/bin/env bash
# A command's program is a job of its own on the shell's terminal: Ctrl-C
# reaches the program only, so a prompt that catches it runs on and the
# keys typed next are its own, never a command of the shell; a program that
# ignores it outlives the host shell that died of it; a stop, typed or sent
# from outside, never hangs the shell: the program is continued and the
# screen says so. The program's environment names this terminal only.
source "$(dirname "$0")/lib.sh"

D="$WORK/drive"
mkdir -p "$D"
seq 1 500 >"$D/lines.txt"
cat >"$D/surv.pl" <<'PERL'
if (!fork) { $SIG{INT} = "IGNORE"; print "child ready\n"; $l = <STDIN>; print "child got $l"; exit 0 }
wait;
PERL
printf '#!/bin/sh\necho script-started\ncat\n' >"$D/run.sh"
chmod +x "$D/run.sh"
start_pane
type_line "cd '$D' && TMUX=outer TMUX_PANE=%9 TERM_PROGRAM=outer BLUEPANEL_DRIVES='C=$D' $QBIN; echo status=\$?"
wait_for "10Quit"
pid=$(shell_pid)
# The pseudo-terminal's programs: the shell's children and theirs.
job_of() { pgrep -s "$(pgrep -P "$pid" | head -1)" -x "$1" | head -1; }
stat_of() { ps -o stat= -p "$1" | cut -c1; }

# The environment of a command.
enter_line 'echo "env=[$TMUX|$TMUX_PANE|$TERM_PROGRAM|$TERM]"'
wait_panel
keys C-o
wait_user_screen
upper_rows | grep -qF 'env=[|||xterm-256color]' || fail "the outer terminal's variables reached the program"
keys C-o
wait_panel

if command -v python3 >/dev/null; then
    enter_line "python3"
    wait_for ">>>"
    enter_line "x=5"
    keys C-c
    wait_for "KeyboardInterrupt"
    enter_line "print(x)"
    wait_for ">>> print(x)"
    for _ in $(seq 1 "$WAIT_TENTHS"); do screen | grep -qx '5 *' && break; sleep 0.1; done
    screen | grep -qx '5 *' || fail "the Python prompt did not survive Ctrl-C"
    # Stopped from outside, and with Ctrl-Z: continued, and said.
    py=$(job_of python3)
    [ -n "$py" ] || fail "no python3 under the shell"
    kill -STOP "$py"
    wait_for "$py (python3) был остановлен"
    for _ in $(seq 1 "$WAIT_TENTHS"); do [ "$(stat_of "$py")" != T ] && break; sleep 0.1; done
    [ "$(stat_of "$py")" != T ] || fail "python3 left stopped"
    keys C-z
    wait_for "(SIGTSTP) и продолжен"
    enter_line "print(x+1)"
    for _ in $(seq 1 "$WAIT_TENTHS"); do screen | grep -qx '6 *' && break; sleep 0.1; done
    screen | grep -qx '6 *' || fail "the Python prompt does not answer after the stops"
    keys C-d
    wait_panel
    keys C-o
    wait_user_screen
    upper_rows | grep -qF 'Неверная команда' && fail "a line typed for Python ran as a command"
    keys C-o
    wait_panel
fi

# less keeps running through Ctrl-C, and q ends it.
enter_line "less lines.txt"
wait_for "lines.txt"
keys C-c
# Still there and answering: G goes to the end of the file.
keys G
wait_for "(END)"
[ -n "$(job_of less)" ] || fail "less ended on Ctrl-C"
keys q
wait_panel

# The host shell dies of Ctrl-C with its program; the program's child that
# ignores it and reads the terminal runs on and gets the line typed next.
enter_line "perl surv.pl; echo shell-went-on"
wait_for "child ready"
keys C-c
enter_line "hello"
wait_panel
keys C-o
wait_user_screen
upper_rows | grep -qF 'child got hello' || fail "the line typed after Ctrl-C did not reach the program"
upper_rows | grep -qF 'Неверная команда' && fail "the line typed after Ctrl-C ran as a command"
keys C-o
wait_panel

# Enter on a script: a program it started, stopped from outside, goes on.
keys Home
for r in $(seq 3 21); do row "$r" | grep -qF '║run.sh ' && break; done
[ "$r" -lt 21 ] || fail "run.sh is not listed"
for _ in $(seq 4 "$r"); do keys Down; done
keys Enter
wait_for "script-started"
cat_pid=$(job_of cat)
[ -n "$cat_pid" ] || fail "no cat under the script"
kill -STOP "$cat_pid"
for _ in $(seq 1 "$WAIT_TENTHS"); do [ "$(stat_of "$cat_pid")" != T ] && break; sleep 0.1; done
[ "$(stat_of "$cat_pid")" != T ] || fail "the script's cat left stopped"
enter_line "echoed"
for _ in $(seq 1 "$WAIT_TENTHS"); do [ "$(screen | grep -cx 'echoed *')" = 2 ] && break; sleep 0.1; done
[ "$(screen | grep -cx 'echoed *')" = 2 ] || fail "cat does not answer after the stop"
keys C-d
wait_panel

keys F10
wait_for "status=1"
echo PASS

#!/usr/bin/env bash
# The machine's state handed to the interpreter is a file without a name:
# a shell killed outright while a command runs leaves nothing behind in the
# temporary directory, and the command the interpreter runs does not get
# the state's descriptor.
source "$(dirname "$0")/lib.sh"

D="$WORK/drive" T="$WORK/tmp"
mkdir -p "$D" "$T"
touch "$WORK/before"
start_pane
type_line "export TMPDIR='$T'"
start_shell "$D"
enter_line "sleep 31.25"
pid=$(shell_pid)
interp="" cmd=""
for _ in $(seq 1 "$WAIT_TENTHS"); do
    interp=$(pgrep -P "$pid" -f bluepanel-command | head -1 || true)
    [ -n "$interp" ] && cmd=$(pgrep -P "$interp" | head -1 || true)
    [ -n "$cmd" ] && break
    sleep 0.1
done
[ -n "$cmd" ] || fail "the command did not start"
ls -l "/proc/$interp/fd" | grep -qF 'memfd:bluepanel-state (deleted)' ||
    fail "the interpreter holds no unnamed state: $(ls -l "/proc/$interp/fd")"
ls -l "/proc/$cmd/fd" | grep -qF 'bluepanel-state' && fail "the command got the state's descriptor"
[ -z "$(ls -A "$T")" ] || fail "a file in the temporary directory while the command runs: $(ls -A "$T")"

kill -KILL "$pid"
for _ in $(seq 1 "$WAIT_TENTHS"); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the shell outlived SIGKILL"
kill "$cmd" 2>/dev/null || true
[ -z "$(ls -A "$T")" ] || fail "left in the temporary directory: $(ls -A "$T")"
# Other tests' directories come and go in /tmp meanwhile: find's complaint
# about one that went must not end the script unsaid.
left=$(find /tmp -maxdepth 1 -name 'bluepanel-state-*' -newer "$WORK/before" 2>/dev/null || true)
[ -z "$left" ] || fail "left in /tmp: $left"
echo "ok"

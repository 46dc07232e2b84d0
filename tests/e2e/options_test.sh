#!/usr/bin/env bash
# The command line: options print and exit, a bad one is an error (status 2),
# and a directory argument is where the shell starts.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/drive/DOCS/INNER" "$WORK/drive/-dash"
echo x >"$WORK/drive/DOCS/note.txt"
version=$(sed -n 's/^project(bluepanel VERSION \([0-9.]*\).*/\1/p' "$BP_SOURCE_DIR/CMakeLists.txt")
[ -n "$version" ] || fail "no version in CMakeLists.txt"

# args | status | first line of standard output | first line of standard error
cases=(
    "--help|0|Usage: bluepanel [OPTION]... [DIRECTORY]|"
    "-h|0|Usage: bluepanel [OPTION]... [DIRECTORY]|"
    "--version|0|bluepanel $version|"
    "-V|0|bluepanel $version|"
    "--bogus|2||bluepanel: unknown option --bogus"
    "-q|2||bluepanel: unknown option -q"
    "$WORK/drive/DOCS $WORK/drive|2||bluepanel: one directory only; what is \"$WORK/drive\"?"
    "$WORK/nowhere|2||bluepanel: $WORK/nowhere: No such file or directory"
    "$WORK/drive/DOCS/note.txt|2||bluepanel: $WORK/drive/DOCS/note.txt: Not a directory"
)
for c in "${cases[@]}"; do
    IFS='|' read -r args want_status want_out want_err <<<"$c"
    # shellcheck disable=SC2086  # the arguments are blank-separated on purpose
    set +e; "$BIN" $args >"$WORK/out" 2>"$WORK/err" </dev/null; status=$?; set -e
    [ "$status" = "$want_status" ] || fail "$args: status $status, want $want_status"
    [ "$(head -1 "$WORK/out")" = "$want_out" ] || fail "$args: stdout [$(head -1 "$WORK/out")] want [$want_out]"
    [ "$(head -1 "$WORK/err")" = "$want_err" ] || fail "$args: stderr [$(head -1 "$WORK/err")] want [$want_err]"
done
# The help says what F10's status means, and names the environment it reads.
help=$("$BIN" --help)
for word in BLUEPANEL_DRIVES COMSPEC VISUAL EDITOR LANG "quit with F10" "Exit status"; do
    grep -qF -- "$word" <<<"$help" || fail "--help does not mention $word"
done
# A closed output is an error, not a silent success.
set +e; "$BIN" --version >/dev/full 2>/dev/null; status=$?; set -e
[ "$status" = 2 ] || fail "--version to a full disk: status $status"

# A directory argument, absolute or relative or after "--", is where the
# shell starts, on the drive the same rules give it.
start_pane
type_line "cd $WORK/drive && BLUEPANEL_DRIVES='C=$WORK/drive' $QBIN $WORK/drive/DOCS; echo status=\$?"
wait_for "10Quit"
expect_row 24 'C:\DOCS>'
row 4 | grep -q "INNER" || fail "the panel does not list DOCS"
keys F10
wait_for "status=1"
type_line "clear; BLUEPANEL_DRIVES='C=$WORK/drive' $QBIN DOCS/INNER; echo status=\$?"
wait_for "10Quit"
expect_row 24 'C:\DOCS\INNER>'
keys F10
wait_for "status=1"
type_line "clear; BLUEPANEL_DRIVES='C=$WORK/drive' $QBIN -- -dash; echo status=\$?"
wait_for "10Quit"
expect_row 24 'C:\-DASH>'
keys F10
wait_for "status=1"
echo PASS

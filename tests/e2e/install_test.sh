#!/usr/bin/env bash
# cmake --install puts the shell in bin/, its interpreter in
# libexec/bluepanel/ and the man page in share/man/man1/, under the prefix
# and DESTDIR; the installed shell finds its interpreter from its own place,
# also after the whole tree has been moved.
source "$(dirname "$0")/lib.sh"

cmake --install "$BP_BUILD_DIR" --prefix "$WORK/prefix" >/dev/null
for f in bin/bluepanel libexec/bluepanel/bluepanel-command share/man/man1/bluepanel.1; do
    [ -f "$WORK/prefix/$f" ] || fail "not installed: $f (the prefix holds: $(cd "$WORK/prefix" && find . -type f))"
done
[ -x "$WORK/prefix/bin/bluepanel" ] && [ -x "$WORK/prefix/libexec/bluepanel/bluepanel-command" ] ||
    fail "the programs are not executable"
[ ! -e "$WORK/prefix/bin/bluepanel-command" ] || fail "the interpreter is on the user's PATH"
DESTDIR="$WORK/staged" cmake --install "$BP_BUILD_DIR" --prefix /opt/bp >/dev/null
[ -x "$WORK/staged/opt/bp/bin/bluepanel" ] && [ -f "$WORK/staged/opt/bp/share/man/man1/bluepanel.1" ] ||
    fail "DESTDIR not honoured: $(cd "$WORK/staged" && find . -type f)"

# Moved as a whole, away from the build tree.
mv "$WORK/prefix" "$WORK/moved"
version=$(sed -n 's/^project(bluepanel VERSION \([0-9.]*\).*/\1/p' "$BP_SOURCE_DIR/CMakeLists.txt")
[ "$("$WORK/moved/bin/bluepanel" --version)" = "bluepanel $version" ] || fail "installed --version"
grep -qF "bluepanel $version" "$WORK/moved/share/man/man1/bluepanel.1" || fail "the man page has no version"
out=$(cd "$WORK" && "$WORK/moved/libexec/bluepanel/bluepanel-command" /C echo hi)
[ "$out" = hi ] || fail "installed interpreter: [$out]"

# The installed shell runs a command line through the installed interpreter
# (no COMSPEC in the pane).
mkdir -p "$WORK/drive"
start_pane
type_line "cd $WORK/drive && BLUEPANEL_DRIVES='C=$WORK/drive' $WORK/moved/bin/bluepanel; echo status=\$?"
wait_for "10Quit"
enter_line "echo hi >made.txt"
wait_file "$WORK/drive" made.txt
wait_panel
[ "$(cat "$WORK/drive/made.txt")" = hi ] || fail "the command wrote [$(cat "$WORK/drive/made.txt")]"
keys F10
wait_for "status=1"
echo PASS

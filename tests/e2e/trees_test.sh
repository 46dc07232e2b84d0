#!/usr/bin/env bash
# A user's project as a new user handles it: the whole tree copied to a new
# name with F2, that copy renamed with F3, and the project's build directory
# deleted with F5 after the second question that says how much goes.
source "$(dirname "$0")/lib.sh"

D="$WORK/drive"
P="$D/PROJ"
mkdir -p "$P/SRC/LIB" "$P/BUILD/OBJ"
echo 'int main(void) { return 0; }' >"$P/SRC/MAIN.C"
echo 'int lib;' >"$P/SRC/LIB/LIB.C"
printf 'all:\n\tcc -o app src/main.c\n' >"$P/Makefile"
for i in 1 2 3; do head -c 5000 /dev/urandom >"$P/BUILD/OBJ/PART$i.O"; done
ln -s ../SRC/MAIN.C "$P/BUILD/MAIN.LNK"
touch -d '2020-05-06 07:08:09' "$P/SRC/MAIN.C" "$P/SRC"
start_pane
start_shell "$D"

# Entries of C:\: PROJ only.
row 3 | grep -qF 'PROJ' || fail "PROJ is not the first entry: $(row 3)"
keys F2
wait_for 'Copy PROJ to'
text 'COPY'
keys Enter
wait_for 'This path have 2 file(s).'
diff -r --no-dereference "$P" "$D/COPY" >/dev/null || fail "the copy differs: $(diff -r --no-dereference "$P" "$D/COPY" | head -3)"
[ "$(stat -c %Y "$D/COPY/SRC/MAIN.C")" = "$(stat -c %Y "$P/SRC/MAIN.C")" ] || fail "the copy's file time differs"
[ "$(stat -c %Y "$D/COPY/SRC")" = "$(stat -c %Y "$P/SRC")" ] || fail "the copy's directory time differs"
[ -L "$D/COPY/BUILD/MAIN.LNK" ] || fail "the link was not copied as a link"

# The copy, now the first entry, renamed.
keys Home
row 3 | grep -qF 'COPY' || fail "COPY is not the first entry: $(row 3)"
keys F3
wait_for 'Rename COPY to'
text 'OLDPROJ'
keys Enter
wait_for 'OLDPROJ'
[ -d "$D/OLDPROJ/SRC/LIB" ] && [ ! -e "$D/COPY" ] || fail "COPY was not renamed to OLDPROJ"

# Into PROJ, the last entry; BUILD is the entry after "..".
keys End
row 4 | grep -qF 'PROJ' || fail "PROJ is not the second entry: $(row 4)"
keys Enter
wait_row 24 'C:\PROJ>'
keys Down
row 4 | grep -qF 'BUILD' || fail "BUILD is not the second entry: $(row 4)"
keys F5
wait_for 'Delete file(s)? (Y/N)'
keys y
wait_for 'Удалить директорий BUILD со всем,'
screen | grep -qF 'что в нём: файлов 4, директорий 1? (Y/N)' || fail "the second question does not say what goes: $(screen | sed -n 8,13p)"
keys y
wait_gone 'BUILD'
[ ! -e "$P/BUILD" ] || fail "BUILD is still there"
[ "$(cat "$P/SRC/MAIN.C")" = 'int main(void) { return 0; }' ] || fail "the file the link pointed at is gone"

keys F10
wait_for "status=1"
echo PASS

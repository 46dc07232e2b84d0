#!/usr/bin/env bash
# cpack -G DEB makes a Debian package of the installed tree: stripped
# programs, the man page, dependencies read off the programs; it installs,
# runs and removes cleanly. dpkg works in a root of its own here, so the
# machine's own packages are never touched.
source "$(dirname "$0")/lib.sh"

for t in cpack dpkg dpkg-deb dpkg-shlibdeps readelf; do
    command -v "$t" >/dev/null || { echo "SKIPPED: no $t (scripts/deps installs dpkg-dev)"; exit 77; }
done
[ "$(id -u)" -eq 0 ] || { echo "SKIPPED: dpkg installs into a root of its own only as root"; exit 77; }

cpack -G DEB --config "$BP_BUILD_DIR/CPackConfig.cmake" -B "$WORK/pkg" >"$WORK/cpack.log" 2>&1 ||
    fail "cpack: $(tail -5 "$WORK/cpack.log")"
deb=$(ls "$WORK"/pkg/bluepanel_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no package made: $(ls "$WORK/pkg")"
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/bluepanel ./usr/libexec/bluepanel/bluepanel-command ./usr/share/man/man1/bluepanel.1; do
    grep -qF " $f" <<<"$contents" || fail "the package lacks $f: $contents"
done
depends=$(dpkg-deb -f "$deb" Depends)
grep -q libvterm <<<"$depends" && grep -q libncursesw <<<"$depends" || fail "dependencies not read off the programs: [$depends]"

root="$WORK/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-depends --log=/dev/null -i "$deb" >"$WORK/dpkg.log" 2>&1 || fail "dpkg -i: $(cat "$WORK/dpkg.log")"
for p in usr/bin/bluepanel usr/libexec/bluepanel/bluepanel-command; do
    readelf -S "$root/$p" | grep -qE '\.(debug_info|symtab)' && fail "$p is not stripped"
done
version=$(sed -n 's/^project(bluepanel VERSION \([0-9.]*\).*/\1/p' "$BP_SOURCE_DIR/CMakeLists.txt")
[ "$("$root/usr/bin/bluepanel" --version)" = "bluepanel $version" ] || fail "the installed shell's --version"
out=$(cd "$WORK" && "$root/usr/libexec/bluepanel/bluepanel-command" /C echo hi)
[ "$out" = hi ] || fail "the installed interpreter said [$out]"

dpkg --root="$root" --log=/dev/null -r bluepanel >"$WORK/dpkg.log" 2>&1 || fail "dpkg -r: $(cat "$WORK/dpkg.log")"
left=$(cd "$root" && find . -path ./var -prune -o -type f -print)
[ -z "$left" ] || fail "files left after dpkg -r: $left"
echo PASS

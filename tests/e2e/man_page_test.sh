#!/usr/bin/env bash
# The man page, as the build configures it, formats without a warning.
source "$(dirname "$0")/lib.sh"

command -v groff >/dev/null || { echo "SKIPPED: groff is not installed (scripts/deps installs it)"; exit 77; }
page="$BP_BUILD_DIR/bluepanel.1"
[ -f "$page" ] || fail "no configured man page at $page"
warnings=$(groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || fail "groff warns: $warnings"
# Every section a reader looks for is there.
for s in NAME SYNOPSIS OPTIONS KEYS ENVIRONMENT FILES "EXIT STATUS" LIMITS EXAMPLES "THE DOS PROGRAM" "SEE ALSO"; do
    grep -qx "\.SH \"\?$s\"\?" "$page" || fail "no section $s"
done
# The page is dated: man shows the date in its footer.
grep -qE '^\.TH BLUEPANEL 1 "[0-9]{4}-[0-9]{2}-[0-9]{2}"' "$page" || fail "the man page has no date: $(head -1 "$page")"
echo PASS

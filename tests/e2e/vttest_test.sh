#!/usr/bin/env bash
# A full-screen program's screens in the shell are what a terminal shows:
# vttest's menus 1 (cursor movement and autowrap, in 80 and 132 columns),
# 2 (screen features) and 8 (VT102 editing), run on the command line, screen
# by screen against the expected screens kept in vttest_screens/. Those
# agree with vttest run directly in tmux, except where vttest's own text
# says tmux is wrong (the autowrap screens, the origin-mode line) or where
# tmux reports line-drawing cells as their letters; glyphs that code page
# 866 lacks show as the nearest it has. BP_VTTEST_RECORD=1 writes the screens instead, for
# a new vttest, to be read against its texts before they are kept.
source "$(dirname "$0")/lib.sh"
command -v vttest >/dev/null || fail "vttest is not installed (scripts/deps installs it)"
EXPECTED="$(dirname "$0")/vttest_screens"

start_pane
start_shell "$WORK"
enter_line "vttest"

# Waits until the screen stays the same for a moment, and prints it.
stable() {
    local a b
    a=$(screen)
    for _ in $(seq 1 50); do
        sleep 0.2
        b=$(screen)
        [ "$a" = "$b" ] && [ -n "$b" ] && break
        a=$b
    done
    printf '%s\n' "$b"
}

# Every screen of a menu, each after a line "== screen N".
menu_screens() {
    "${TMUX_CMD[@]}" send-keys -t t -l "$1"
    "${TMUX_CMD[@]}" send-keys -t t Enter
    for step in $(seq 1 40); do
        echo "== screen $step"
        stable
        screen | grep -q "Enter choice number" && return
        "${TMUX_CMD[@]}" send-keys -t t Enter
    done
    fail "menu $1 did not come back to the main menu"
}

# Screen N of a menu's screens (the text after "== screen N").
nth_screen() { awk -v n="$2" '/^== screen /{on = ($3 == n); next} on' "$1"; }

wait_for "Enter choice number"
right=0 total=0 wrong=""
for menu in 1 2 8; do
    got=$(menu_screens "$menu")
    if [ -n "${BP_VTTEST_RECORD:-}" ]; then
        printf '%s\n' "$got" >"$EXPECTED/menu$menu.txt"
        continue
    fi
    printf '%s\n' "$got" >"$WORK/menu$menu.txt"
    want_n=$(grep -c '^== screen ' "$EXPECTED/menu$menu.txt")
    got_n=$(grep -c '^== screen ' "$WORK/menu$menu.txt")
    [ "$got_n" = "$want_n" ] || wrong+="menu $menu: $got_n screens, want $want_n
"
    for n in $(seq 1 "$want_n"); do
        total=$((total + 1))
        if diff <(nth_screen "$WORK/menu$menu.txt" "$n") <(nth_screen "$EXPECTED/menu$menu.txt" "$n") >"$WORK/diff"; then
            right=$((right + 1))
        else
            wrong+="menu $menu screen $n:
$(cat "$WORK/diff")
"
        fi
    done
done
[ -n "${BP_VTTEST_RECORD:-}" ] || echo "vttest: $right of $total screens as expected"
[ -z "$wrong" ] || fail "screens differ from the expected ones:
$wrong"
"${TMUX_CMD[@]}" send-keys -t t -l 0
"${TMUX_CMD[@]}" send-keys -t t Enter
wait_panel
echo PASS

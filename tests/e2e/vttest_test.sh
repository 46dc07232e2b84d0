#!/usr/bin/env bash
# A full-screen program's screens in the shell are what a terminal shows:
# vttest's menus 1 (cursor movement and autowrap, in 80 and 132 columns),
# 2 (screen features), 3 (character sets), 6 (the reports DSR and DA) and 8
# (VT102 editing), run on the command line, screen by screen.
#
# Text: against the expected screens kept in vttest_screens/. Those agree
# with vttest run directly in tmux, except where vttest's own text says tmux
# is wrong (the autowrap screens, the origin-mode line) or where tmux
# reports line-drawing cells as their letters; glyphs that code page 866
# lacks show as the nearest it has. BP_VTTEST_RECORD=1 writes the screens
# instead, for a new vttest, to be read against its texts before they are
# kept.
#
# Attributes: against the same vttest run at the same time directly in a
# second tmux pane (80x25, the same TERM), the reference terminal; both
# captured with their attributes and brought to the PC's terms by
# programs/cell_attributes.pl (bold as a bright foreground, reverse applied,
# 256-colour and direct colours as the nearest of the 16, as the video
# buffer holds them). Underline and blink, which the video buffer's
# attribute byte cannot hold in colour, are judged too: the shell keeps them
# beside each cell (cell_marks) and draws them. The one exception, from
# vttest's text, is in expected_attributes. The 132-column screens: neither
# terminal widens, the shell's text is as the kept screens have it, and the
# attributes of the 80 columns shown are judged as on any screen.
# BP_VTTEST_KEEP=dir keeps every capture there, for reading a difference.
source "$(dirname "$0")/lib.sh"
command -v vttest >/dev/null || fail "vttest is not installed (scripts/deps installs it)"
EXPECTED="$(dirname "$0")/vttest_screens"
CELLS="$(dirname "$0")/programs/cell_attributes.pl"
KEEP=${BP_VTTEST_KEEP:-}

start_pane
start_shell "$WORK"
# The reference: vttest straight in a pane of its own, as start_pane does.
"${TMUX_CMD[@]}" new-session -d -s r -x 80 -y 25 \
    "env -i PATH=/usr/bin:/bin HOME=$WORK TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 vttest"
enter_line "vttest"

both_keys() { "${TMUX_CMD[@]}" send-keys -t t "$@"; "${TMUX_CMD[@]}" send-keys -t r "$@"; }
capture() { "${TMUX_CMD[@]}" capture-pane -t "$1" -p "${@:2}"; }

# Waits until both panes stay the same for a moment, then writes the shell's
# screen as text to $1 and both screens with their attributes to $1.raw
# (the shell's) and $1.rraw (the reference's).
stable_pair() {
    local a b
    a=$(capture t; capture r)
    for _ in $(seq 1 50); do
        sleep 0.2
        b=$(capture t; capture r)
        [ "$a" = "$b" ] && [ -n "$b" ] && break
        a=$b
    done
    printf '%s\n' "$(capture t)" >"$1"
    # -N: trailing blanks too, whose colours count as much as any.
    capture t -e -N >"$1.raw"
    capture r -e -N >"$1.rraw"
}

# Steps both panes through every screen of a menu (M.I: item I of menu M's
# own menu); screen N of menu M in $WORK/sM.N (and .raw, .rraw). Prints how
# many screens there were.
menu_screens() {
    local menu=$1 step key
    for key in ${menu//./ }; do
        both_keys -l "$key"
        both_keys Enter
    done
    for step in $(seq 1 40); do
        stable_pair "$WORK/s$menu.$step"
        if grep -q "Enter choice number" "$WORK/s$menu.$step"; then
            # Out of step, the reference would judge the wrong screens.
            grep -q "Enter choice number" "$WORK/s$menu.$step.rraw" ||
                fail "menu $menu: the reference is not back at the main menu with the shell"
            echo "$step"
            return
        fi
        both_keys Enter
    done
    fail "menu $menu did not come back to the main menu"
}

# From a menu's own menu back to the main one, in both panes.
leave_submenu() {
    both_keys -l 0
    both_keys Enter
    for _ in $(seq 1 50); do
        capture t | grep -qF "(0 - 12)" && capture r | grep -qF "(0 - 12)" && return
        sleep 0.1
    done
    fail "not back at the main menu"
}

# The attributes a screen must have: the reference's, but where vttest's
# text on the screen ($1, as kept) says what the reference terminal does not
# show, what that text says.
expected_attributes() {
    if grep -qi "light background" "$1"; then
        # "This is 132 column mode, light background.", "This is 80 column
        # mode, light background.", "Light background. Push <RETURN>": vttest
        # has set the reverse screen (DECSCNM), which tmux ignores: the
        # whole screen dark on light, each cell's colours the other way round.
        perl "$CELLS" --reverse-screen <"$2"
    else
        perl "$CELLS" <"$2"
    fi
}

# Screen N of a menu's kept screens (the text after "== screen N").
nth_screen() { awk -v n="$2" '/^== screen /{on = ($3 == n); next} on' "$1"; }

wait_for "Enter choice number"
for _ in $(seq 1 50); do capture r | grep -q "Enter choice number" && break; sleep 0.1; done
text_right=0 right=0 total=0 wrong=""
# Menu 6, the terminal's reports: those whose steps are the same in both
# terminals and whose answers are as long (DSR, DA; the highlighted answer
# of DA2 is this terminal's own, of another length than the reference's);
# the text of the answers is this terminal's.
for menu in 1 2 3 6.3 6.4 8; do
    got_n=$(menu_screens "$menu")
    case $menu in *.*) leave_submenu ;; esac
    if [ -n "${BP_VTTEST_RECORD:-}" ]; then
        for n in $(seq 1 "$got_n"); do echo "== screen $n"; cat "$WORK/s$menu.$n"; done >"$EXPECTED/menu$menu.txt"
        continue
    fi
    want_n=$(grep -c '^== screen ' "$EXPECTED/menu$menu.txt")
    [ "$got_n" = "$want_n" ] || wrong+="menu $menu: $got_n screens, want $want_n
"
    for n in $(seq 1 "$want_n"); do
        total=$((total + 1))
        ok=1
        [ -e "$WORK/s$menu.$n" ] || continue  # counted wrong above
        if diff "$WORK/s$menu.$n" <(nth_screen "$EXPECTED/menu$menu.txt" "$n") >"$WORK/diff"; then
            text_right=$((text_right + 1))
        else
            ok=0
            wrong+="menu $menu screen $n, text (shell < > expected):
$(cat "$WORK/diff")
"
        fi
        nth_screen "$EXPECTED/menu$menu.txt" "$n" >"$WORK/want"
        perl "$CELLS" <"$WORK/s$menu.$n.raw" >"$WORK/s$menu.$n.attr"
        expected_attributes "$WORK/want" "$WORK/s$menu.$n.rraw" >"$WORK/s$menu.$n.ref"
        if ! diff "$WORK/s$menu.$n.attr" "$WORK/s$menu.$n.ref" >"$WORK/diff" 2>&1; then
            ok=0
            wrong+="menu $menu screen $n, attributes (shell < > the reference, as vttest says):
$(cat "$WORK/diff")
"
        fi
        right=$((right + ok))
    done
    [ -z "$KEEP" ] || { mkdir -p "$KEEP"; cp "$WORK"/s$menu.* "$KEEP"/; }
done
if [ -z "${BP_VTTEST_RECORD:-}" ]; then
    echo "vttest: $text_right of $total screens as expected in text"
    echo "vttest: $right of $total screens right in text and attributes"
fi
[ -z "$wrong" ] || fail "screens differ:
$wrong"
both_keys -l 0
both_keys Enter
wait_panel
echo PASS

#!/usr/bin/env bash
# A full-screen program's screens in the shell are what xterm shows:
# vttest's menus 1 (cursor movement and autowrap, in 80 and 132 columns),
# 2 (screen features), 3 (character sets), 6 (each of the terminal's
# reports) and 8 (VT102 editing), run on the command line, screen by
# screen, against vttest run once in a real xterm and kept in
# vttest_xterm/ (how it was recorded: vttest_xterm_record.sh; this test
# needs no X).
#
# Each screen is compared in text and in attributes. Text: as xterm's
# print-screen has it, but for the glyphs code page 866 lacks, which the
# PC shows as the nearest it has (pc_glyphs below). Attributes: both
# screens brought to the PC's terms by programs/cell_attributes.pl (bold as
# a bright foreground, reverse applied, colours as the nearest of the 16,
# underline and blink kept); the screens xterm showed reversed (DECSCNM),
# which its print leaves out, with every cell's colours the other way round.
#
# The screens xterm shows in 132 columns or with double-width lines are
# counted apart: an 80 x 25 PC screen cannot show them. Every other screen
# must equal xterm's, but those named in vttest_xterm/differences, where
# this terminal answers otherwise than xterm and says why.
# BP_VTTEST_KEEP=dir keeps every capture there, for reading a difference.
source "$(dirname "$0")/lib.sh"
command -v vttest >/dev/null || fail "vttest is not installed (scripts/deps installs it)"
REF="$(dirname "$0")/vttest_xterm"
CELLS="$(dirname "$0")/programs/cell_attributes.pl"
PRINT="$(dirname "$0")/programs/xterm_print.pl"
KEEP=${BP_VTTEST_KEEP:-}
MENUS=(1 2 3 6.1 6.2 6.3 6.4 6.5 6.6 6.7 8)

start_pane
start_shell "$WORK"
enter_line "vttest"

capture() { "${TMUX_CMD[@]}" capture-pane -t t -p "$@"; }

# vttest under the shell, found among the pane's processes (other tests may
# run a vttest of their own).
vttest_pid() {
    local root
    root=$("${TMUX_CMD[@]}" display-message -p -t t '#{pane_pid}')
    ps -e -o pid=,ppid=,comm= | awk -v root="$root" '
        { parent[$1] = $2; name[$1] = $3 }
        END {
            for (p in name) {
                if (name[p] != "vttest") continue
                for (q = p; q in parent && q != root; q = parent[q]) {}
                if (q == root) print p
            }
        }'
}
wait_for "Enter choice number"
VTTEST=$(vttest_pid)
[ -n "$VTTEST" ] || fail "vttest is not running under the shell"

# vttest waits for a key: blocked in a read of its terminal.
waiting() { [[ "$(cat "/proc/$VTTEST/syscall" 2>/dev/null)" == "0 0x0 "* ]]; }

# How many reads vttest has made (empty where /proc does not say).
reads() { awk '/^syscr/ {print $2}' "/proc/$VTTEST/io" 2>/dev/null; }
# Runs "$@" (keys for vttest) and waits until vttest has read them: on a
# loaded machine the key may still be on its way while vttest waits and the
# screen stays the same, and that screen would be taken for the next.
to_vttest() {
    local before
    before=$(reads)
    "$@"
    [ -n "$before" ] || return 0
    for _ in $(seq 1 "$WAIT_TENTHS"); do
        [ "$(reads)" != "$before" ] && return 0
        sleep 0.05
    done
}

# Once vttest waits and the screen stays the same, writes it as text to $1
# and with its attributes to $1.raw.
stable_screen() {
    local a b
    for _ in $(seq 1 "$WAIT_TENTHS"); do
        waiting && break
        sleep 0.1
    done
    a=$(capture)
    for _ in $(seq 1 "$WAIT_TENTHS"); do
        sleep 0.2
        b=$(capture)
        [ "$a" = "$b" ] && [ -n "$b" ] && waiting && break
        a=$b
    done
    printf '%s\n' "$(capture)" >"$1"
    # -N: trailing blanks too, whose colours count as much as any.
    capture -e -N >"$1.raw"
}

# Steps through every screen of a menu (M.I: item I of menu M's own menu);
# screen N of menu M in $WORK/sM.N (and .raw). Prints how many there were.
menu_screens() {
    local menu=$1 step key
    for key in ${menu//./ }; do to_vttest enter_line "$key"; done
    for step in $(seq 1 40); do
        stable_screen "$WORK/s$menu.$step"
        if grep -q "Enter choice number" "$WORK/s$menu.$step"; then
            echo "$step"
            return
        fi
        to_vttest keys Enter
    done
    fail "menu $menu did not come back to a menu"
}

# From a menu's own menu back to the main one.
leave_submenu() {
    to_vttest enter_line 0
    for _ in $(seq 1 "$WAIT_TENTHS"); do
        capture | grep -qF "(0 - 12)" && return
        sleep 0.1
    done
    fail "not back at the main menu"
}

# xterm's screen N of menu M: the header line, then the print.
ref_header() { grep -a "^== screen $2 " "$REF/menu$1.print"; }
ref_print() { awk -v n="$2" '/^== screen /{on = ($3 == n); next} on' "$REF/menu$1.print"; }

# The glyphs of xterm's screens that code page 866 lacks, as the PC shows
# them: the DEC graphics set's diamond, scan lines (the lowest as the
# underscore), symbols for control characters, relations and signs.
pc_glyphs() { perl -Mutf8 -CSD -pe 'tr/◆±⎺⎻⎼⎽≤≥≠π£/♦+───_<>#пL/; s/[␉␌␍␊␋␤]/?/g'; }

# Rows as capture-pane -p gives them: no trailing blanks, no blank rows at
# the end.
trimmed() { awk '{ sub(/ +$/, ""); row[NR] = $0; if ($0 != "") last = NR } END { for (i = 1; i <= last; i++) print row[i] }'; }

right=0 total=0 apart=0 listed=0 wrong="" apart_list=""
listed_differences=$(sed -n 's/^menu \([0-9.]*\) screen \([0-9]*\):.*/\1 \2/p' "$REF/differences")
for menu in "${MENUS[@]}"; do
    got_n=$(menu_screens "$menu")
    case $menu in *.*) leave_submenu ;; esac
    want_n=$(grep -ac '^== screen ' "$REF/menu$menu.print")
    [ "$got_n" = "$want_n" ] || wrong+="menu $menu: $got_n screens, xterm $want_n
"
    for n in $(seq 1 "$want_n"); do
        s="$WORK/s$menu.$n"
        header=$(ref_header "$menu" "$n")
        if [[ $header != *columns=80* ]] || ref_print "$menu" "$n" | grep -aq $'\e#[346]'; then
            apart=$((apart + 1))
            apart_list+=" $menu/$n"
            continue
        fi
        total=$((total + 1))
        [ -e "$s" ] || continue  # counted wrong above
        ref_print "$menu" "$n" | perl "$PRINT" --text | pc_glyphs | trimmed >"$s.want"
        trimmed <"$s" >"$s.got"
        perl "$CELLS" <"$s.raw" >"$s.attr"
        reverse=""
        [[ $header == *reversed=yes* ]] && reverse=--reverse-screen
        ref_print "$menu" "$n" | perl "$PRINT" --capture | perl "$CELLS" $reverse >"$s.ref"
        diffs=""
        diff "$s.got" "$s.want" >"$WORK/diff" || diffs+="text (shell < > xterm):
$(cat "$WORK/diff")
"
        diff "$s.attr" "$s.ref" >"$WORK/diff" || diffs+="attributes (shell < > xterm):
$(cat "$WORK/diff")
"
        if [ -z "$diffs" ]; then
            right=$((right + 1))
            grep -qxF "$menu $n" <<<"$listed_differences" &&
                echo "menu $menu screen $n is equal now: vttest_xterm/differences need not list it"
        elif grep -qxF "$menu $n" <<<"$listed_differences"; then
            listed=$((listed + 1))
            echo "menu $menu screen $n differs, as vttest_xterm/differences says:"
            printf '%s' "$diffs"
        else
            wrong+="menu $menu screen $n, $diffs"
        fi
    done
    [ -z "$KEEP" ] || { mkdir -p "$KEEP"; cp "$WORK"/s$menu.* "$KEEP"/; }
done
echo "vttest: $right of $total screens an 80 x 25 screen can show equal to xterm's in text and attributes" \
    "($listed differ as listed; $apart more need 132 columns or double-width lines, menu/screen:$apart_list)"
[ -z "$wrong" ] || fail "screens differ from xterm's:
$wrong"
enter_line 0
wait_panel
echo PASS

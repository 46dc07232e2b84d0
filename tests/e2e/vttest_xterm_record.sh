#!/usr/bin/env bash
# Records the reference vttest_test.sh holds the shell's screens to: vttest
# run in a real xterm, menus 1, 2, 3, 6 (each of its reports) and 8, screen
# by screen, written to vttest_xterm/menuM.print. Run by hand, once, when
# vttest or the menus change; the test itself needs no X.
#
# How: an X server of its own (Xvfb, on a free display), and in it
#   xterm -geometry 80x25 -132 -ti vt100 -tn xterm-256color
# (XTerm(379) when it was recorded) with its resources as installed plus
# printerCommand (a small script that keeps each print), printAttributes 2
# (video attributes and colours) and printerAutoClose (one print a job), in
# a UTF-8 locale; vttest (2.7, 20221229) in it with the environment the
# shell's test gives it. -ti vt100: vttest chooses its tests by the
# terminal's answer to DA, and the shell's terminal says it is a VT100 with
# the advanced video option, as xterm then does (menu 6.6, the unit ID that
# only VT400s give, is recorded from xterm as its default VT420). -132 lets
# vttest's 80/132 column switch act, as on the terminals it was written
# for; those screens are counted apart by the test. Keys are typed with
# xdotool into the focused window, as a user types (the same keys the test
# sends: a menu's number and Enter, Enter on each screen, 0 and Enter to
# leave a menu's own menu).
#
# Each screen is read back once vttest waits for a key (blocked in a read
# of its terminal, seen in /proc/PID/syscall) and two reads in a row agree:
# xterm is asked, through vttest's terminal, for
# - its print-screen (CSI ? 19 h, the whole screen rather than the
#   scrolling region, then CSI i): each cell's character and attributes,
#   each row's line size (double width and height are ESC # 3, 4, 6);
# - its screen dump as XHTML (CSI 10 i), only for what the print leaves
#   out: the width of the screen (80 or 132 columns);
# - and a screenshot of the window (ImageMagick's import), only for whether
#   the whole screen is reversed (DECSCNM), which neither dump shows: xterm
#   draws dark on light (its resources as installed), so a screen mostly
#   dark is a reversed one.
# The header line of each screen says what they found: "== screen N
# columns=C reversed=yes|no terminal=ID"; the print follows as xterm wrote
# it (CR LF rows; programs/xterm_print.pl reads it).
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
OUT=${1:-$HERE/vttest_xterm}
for tool in xterm Xvfb xdotool vttest import convert; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
mkdir -p "$OUT"
DIR=$(mktemp -d "${TMPDIR:-/tmp}/vttest-xterm.XXXXXX")
PIDS=()
cleanup() {
    for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$DIR"
}
trap cleanup EXIT

# Waits until the command given succeeds, at most 20 s.
wait_until() {
    for _ in $(seq 1 200); do "$@" && return 0; sleep 0.1; done
    echo "timed out: $*" >&2
    exit 1
}

Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$DIR/display" 2>"$DIR/xvfb.log" &
PIDS+=($!)
wait_until test -s "$DIR/display"
export DISPLAY=":$(head -n1 "$DIR/display")"

cat >"$DIR/printer" <<EOF
#!/bin/sh
cat >"$DIR/print.part" && mv "$DIR/print.part" "$DIR/print"
EOF
chmod +x "$DIR/printer"

# vttest is waiting for a key: blocked in a read of its terminal (fd 0).
waiting() { [[ "$(cat "/proc/$VTTEST/syscall" 2>/dev/null)" == "0 0x0 "* ]]; }

# One print and one XHTML dump of the screen as it is now, to $1.print and
# $1.xhtml.
dump() {
    rm -f "$DIR/print" "$DIR"/html/*.xhtml
    # DECPEX first: the print covers the whole screen, not only the
    # scrolling region.
    printf '\033[?19h\033[i\033[10i' >"$TTY"
    wait_until test -e "$DIR/print"
    wait_until compgen -G "$DIR/html/*.xhtml" >/dev/null
    # The dump is whole once its closing tag is there.
    wait_until grep -q '</html>' "$DIR"/html/*.xhtml
    mv "$DIR/print" "$1.print"
    mv "$DIR"/html/*.xhtml "$1.xhtml"
    import -window "$WINDOW" "$1.png"
}

# The screen once vttest waits for a key and two dumps in a row agree.
stable_dump() {
    local last=""
    for _ in $(seq 1 100); do
        wait_until waiting
        dump "$DIR/now"
        if [ -n "$last" ] && cmp -s "$DIR/now.print" "$DIR/last.print" && waiting; then
            return
        fi
        mv "$DIR/now.print" "$DIR/last.print"
        last=1
        sleep 0.3
    done
    echo "the screen did not settle" >&2
    exit 1
}

# The header of screen $1 in $DIR/now, of xterm as terminal $2: its width,
# from the XHTML dump's first row, and whether it is reversed, from the
# mean brightness of the screenshot.
header() {
    local columns mean
    columns=$(perl -e '
        binmode STDIN, ":encoding(UTF-8)"; local $/; my $x = <STDIN>;
        my ($pre) = $x =~ m{<pre>(.*?)</pre>}s or die "no screen in the dump\n";
        my ($first) = split /\n/, $pre;
        (my $text = $first) =~ s/<[^>]*>//g;
        $text =~ s/&(lt|gt|amp|quot|apos|#\d+);/x/g;
        print length $text;
    ' <"$DIR/now.xhtml")
    mean=$(convert "$DIR/now.png" -colorspace Gray -format '%[fx:mean]' info:)
    printf '== screen %d columns=%d reversed=%s terminal=%s\n' "$1" "$columns" \
        "$(awk -v m="$mean" 'BEGIN { print (m < 0.5 ? "yes" : "no") }')" "$2"
}

typed() {
    xdotool type --delay 30 "$1"
    xdotool key Return
}

# xterm as the terminal identity $1 (its decTerminalID), with vttest in it,
# and the screens of the menus after it; xterm ends with vttest.
session() {
    local id=$1 menu key step
    shift
    rm -rf "$DIR/html" "$DIR/tty" "$DIR/vttest.pid"
    mkdir "$DIR/html"
    (cd "$DIR/html" && LANG=C.UTF-8 LC_ALL=C.UTF-8 exec xterm -geometry 80x25 -132 -ti "$id" -tn xterm-256color \
        -xrm "XTerm*printerCommand: $DIR/printer" -xrm 'XTerm*printAttributes: 2' \
        -xrm 'XTerm*printerAutoClose: true' \
        -e env -i PATH=/usr/bin:/bin HOME="$DIR" TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 \
        sh -c 'tty >"$0/tty.part" && mv "$0/tty.part" "$0/tty"; echo $$ >"$0/vttest.pid"; exec vttest' "$DIR") \
        2>"$DIR/xterm.log" &
    XTERM=$!
    PIDS+=("$XTERM")
    wait_until test -s "$DIR/tty"
    TTY=$(cat "$DIR/tty")
    VTTEST=$(cat "$DIR/vttest.pid")
    wait_until xdotool search --pid "$XTERM" >/dev/null
    WINDOW=$(xdotool search --pid "$XTERM" | head -n1)
    xdotool windowfocus "$WINDOW"
    echo "recording with $(xterm -version) -ti $id, $(vttest -V 2>&1 | head -n1), on $DISPLAY" >&2
    wait_until waiting
    for menu in "$@"; do
        for key in ${menu//./ }; do
            typed "$key"
        done
        : >"$OUT/menu$menu.print"
        for step in $(seq 1 40); do
            stable_dump
            { header "$step" "$id"; cat "$DIR/now.print"; } >>"$OUT/menu$menu.print"
            if grep -q "Enter choice number" "$DIR/now.print"; then
                echo "menu $menu: $step screens" >&2
                break
            fi
            xdotool key Return
        done
        case $menu in
        *.*)
            typed 0
            stable_dump
            grep -q "Enter choice number (0 - 12)" "$DIR/now.print" || { echo "not back at the main menu" >&2; exit 1; }
            ;;
        esac
    done
    typed 0
    wait "$XTERM" || true
}

# vttest chooses its tests by the terminal's answer to DA: the shell's
# terminal answers as a VT100 with the advanced video option, and xterm
# does so as a VT100 (-ti vt100). DA3, the unit ID, is a question of VT400s
# only, which xterm as a VT100 leaves unanswered: that one report is
# recorded from xterm as its default VT420.
session vt100 1 2 3 6.1 6.2 6.3 6.4 6.5 6.7 8
session vt420 6.6

#!/usr/bin/env bash
# Real full-screen programs on the command line behave as they do directly
# in a terminal: each is run in the shell and, with the same keys, in a tmux
# pane of its own, and the two are compared. dialog's menu moves with Down
# and picks with Enter (exit status 0); htop moves its selection with Down
# and hides the cursor; nano's cursor after End, Down and Up is where nano
# put it, on the same screen. Directly, the programs draw their lines as
# Unicode (NCURSES_NO_UTF8_ACS), which tmux shows as such and not as the
# letters of the line-drawing set.
source "$(dirname "$0")/lib.sh"
for p in dialog htop nano; do command -v "$p" >/dev/null || fail "$p is not installed (scripts/deps installs it)"; done

start_pane
start_shell "$WORK"
"${TMUX_CMD[@]}" new-session -d -s direct -x 80 -y 25 \
    "env -i PATH=/usr/bin:/bin HOME=$WORK TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 NCURSES_NO_UTF8_ACS=1 bash --norc --noprofile"
"${TMUX_CMD[@]}" send-keys -t direct "cd $WORK" Enter

# Runs a command line directly (a shell script of $WORK) and in the shell.
run_both() {
    "${TMUX_CMD[@]}" send-keys -t direct "clear; sh $1" Enter
    enter_line "sh $1"
}
# The same key in both.
both() {
    "${TMUX_CMD[@]}" send-keys -t direct "$1"
    keys "$1"
    sleep 0.3
}
cursor_of() { "${TMUX_CMD[@]}" display-message -t "$1" -p '#{cursor_flag}:#{cursor_x},#{cursor_y}'; }
text_of() { "${TMUX_CMD[@]}" capture-pane -t "$1" -p; }
# The numbers of the rows whose first cell has a cyan background (htop's
# selection bar, dialog's chosen item's tag).
cyan_rows() {
    "${TMUX_CMD[@]}" capture-pane -t "$1" -p -e | perl -ne '
        my $p = /^((?:\e\[[0-9;]*m)*)/ ? $1 : "";
        my @params = map { split /;/ } ($p =~ /\e\[([0-9;]*)m/g);
        my $bg = ""; for (@params) { $bg = $_ if /^(4[0-9]|10[0-7])$/ || $_ eq "0" || $_ eq "" }
        print "$. " if $bg eq "46";'
}
# The background colour (an SGR number, "" for the default) of the cell
# where the word first stands in pane $1.
bg_of() {
    "${TMUX_CMD[@]}" capture-pane -t "$1" -p -e | perl -CS -Mutf8 -ne '
        BEGIN { $w = shift @ARGV }
        my ($bg, $text) = ("", "");
        for my $part (split /(\e\[[0-9;]*m)/) {
            if ($part =~ /^\e\[([0-9;]*)m$/) {
                for (split /;/, $1 eq "" ? "0" : $1) { $bg = "" if $_ eq "0" || $_ eq "49"; $bg = $_ if /^(4[0-7]|10[0-7])$/ }
                next;
            }
            my $i = index($text . $part, $w);
            if ($i >= 0 && $i >= length $text) { print $bg; exit }
            $text .= $part;
        }' "$2"
}
wait_both() {
    for _ in $(seq 1 "$WAIT_TENTHS"); do
        text_of t | grep -qF -- "$1" && text_of direct | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "timed out waiting for [$1] in both panes"
}

# dialog: Down moves the selection to the second item, Enter picks it.
printf '%s\n' 'dialog --menu Pick 12 40 4 a Alpha b Beta c Gamma 2>ans; echo "$? $(cat ans)" >res' >"$WORK/menu.sh"
run_both menu.sh
wait_both Gamma
both Down
diff <(text_of t) <(text_of direct) >&2 || fail "dialog: the screens differ after Down"
[ "$(text_of t | grep -n Beta)" = "$(text_of direct | grep -n Beta)" ] || fail "dialog: Beta moved"
[ "$(bg_of t Beta)" = "$(bg_of direct Beta)" ] || fail "dialog: Beta's background $(bg_of t Beta), directly $(bg_of direct Beta)"
[ "$(bg_of t Beta)" != "$(bg_of t Alpha)" ] || fail "dialog: Beta is not shown chosen"
"${TMUX_CMD[@]}" send-keys -t direct Enter
sleep 0.5
mv "$WORK/res" "$WORK/res.direct"
keys Enter
wait_panel
[ "$(cat "$WORK/res")" = "0 b" ] || fail "dialog under the shell ended with [$(cat "$WORK/res")], want [0 b]"
[ "$(cat "$WORK/res.direct")" = "0 b" ] || fail "dialog directly ended with [$(cat "$WORK/res.direct")]"

# htop, watching three sleeping processes of its own, so that both panes list the same.
sleep 300 & s1=$!
sleep 300 & s2=$!
sleep 300 & s3=$!
trap 'kill $s1 $s2 $s3 2>/dev/null; cleanup' EXIT
printf '%s\n' "htop -p $s1,$s2,$s3" >"$WORK/top.sh"
run_both top.sh
wait_both "$s3"
# Until both panes show the selection on the same rows (other than $1):
# htop draws at its own pace, slower on a loaded machine.
same_selection() {
    local t d
    for _ in $(seq 1 "$WAIT_TENTHS"); do
        t=$(cyan_rows t) d=$(cyan_rows direct)
        [ -n "$t" ] && [ "$t" = "$d" ] && [ "$t" != "${1:-}" ] && return 0
        sleep 0.1
    done
    return 1
}
same_selection || fail "htop: selection on rows [$(cyan_rows t)], directly [$(cyan_rows direct)]"
first_t=$(cyan_rows t)
both Down
both Down
same_selection "$first_t" ||
    fail "htop: after Down Down on rows [$(cyan_rows t)], directly [$(cyan_rows direct)], first [$first_t]"
[ "$(cursor_of t | cut -d: -f1)" = 0 ] || fail "htop: the cursor is shown ($(cursor_of t))"
[ "$(cursor_of direct | cut -d: -f1)" = 0 ] || fail "htop directly shows its cursor"
both q
wait_panel

# nano: the cursor stands where nano puts it after each key.
printf 'first line is long\nab\nthird line here\n' >"$WORK/f.txt"
printf '%s\n' 'nano -I f.txt' >"$WORK/edit.sh"
run_both edit.sh
wait_both "third line here"
for k in End Down Down Up; do
    both "$k"
    [ "$(cursor_of t)" = "$(cursor_of direct)" ] || fail "nano after $k: cursor $(cursor_of t), directly $(cursor_of direct)"
done
[ "$(cursor_of t)" = "1:2,2" ] || fail "nano: the cursor is at $(cursor_of t), want after 'ab' on row 3"
[ "$(text_of t)" = "$(text_of direct)" ] || fail "nano: the screens differ"
both C-x
wait_panel
keys F10
wait_for "status=1"
echo PASS

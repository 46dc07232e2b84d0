#!/usr/bin/env bash
# 80x24, the size most terminals start in: the panel without its key bar,
# commands in a pseudo-terminal of 24 rows shown whole, a program's rows
# following the terminal when it gains or loses its 25th row. Below that
# the notice, in any locale, broken at words, and the ways out of it (F10,
# Ctrl-C); a signal while it shows leaves the last rows that fit.
source "$(dirname "$0")/lib.sh"

D="$WORK/drive"
mkdir -p "$D"
echo a >"$D/A.TXT"
# Draws its first and last rows and says its size at each change of it.
cat >"$D/rows.sh" <<'EOF'
#!/bin/sh
trap 'printf "\033[2J\033[HTOP %s\033[999;1HBOTTOM" "$(stty size)"' WINCH
printf '\033[?1049h\033[HTOP %s\033[999;1HBOTTOM' "$(stty size)"
while :; do sleep 0.1; done
EOF
chmod +x "$D/rows.sh"
cd_shell() { type_line "cd '$D' && BLUEPANEL_DRIVES='C=$D' $1 $QBIN; echo status=\$?"; }

start_pane 80 24
cd_shell ""
wait_for "a.txt"
row 1 | grep -q '^╔' || fail "the panel's top row is not the pane's first"
expect_row 24 'C:\>'
screen | grep -qF '10Quit' && fail "the key bar is drawn in 24 rows"

# A command runs in 24 rows and what it wrote is the user screen's.
enter_line "seq 1 40 && stty size"
keys C-o
wait_user_screen
expect_row 21 '40'
expect_row 22 '24 80'
expect_row 24 'C:\>'
keys C-o
wait_for "a.txt"

# A full-screen program's top row is the pane's; it follows a resize.
enter_line "./rows.sh"
wait_for "BOTTOM"
expect_row 1 'TOP 24 80'
expect_row 24 'BOTTOM'
resize 80 25
wait_for "TOP 25 80"
expect_row 1 'TOP 25 80'
expect_row 25 'BOTTOM'
resize 80 24
wait_for "TOP 24 80"
expect_row 1 'TOP 24 80'
expect_row 24 'BOTTOM'
keys C-c
wait_for "a.txt"
expect_row 24 'C:\>'

# Two columns short: the notice, whole words only; F10 quits from it.
resize 78 24
wait_for "F10"
screen | grep -qF 'a.txt' && fail "the panel is drawn at 78x24"
row 1 | grep -qF 'bluepanel нужен экран не меньше 80 x 24;' || fail "notice: $(row 1)"
screen | grep -qE '(^| )у этого терминала 78x24\. F10 - выход$' || fail "the notice is cut"
keys F10
wait_for "status=1"

# The C locale: ASCII stand-ins, nothing the terminal cannot show. A
# signal leaves the last 24 rows, the cursor on the blank last one.
cd_shell "LC_ALL=C"
wait_for "F10"
screen | LC_ALL=C grep -q '[^ -~]' && fail "bytes outside ASCII in the C locale"
screen | grep -qF 'bluepanel nuzen ekran ne men' || fail "the notice in the C locale"
kill -TERM "$(shell_pid)"
wait_for "status=143"
# bash's word on the signal follows at the cursor, and scrolls the rest up.
screen | grep -B2 -x 'Terminated' | head -2 | tr '\n' '/' | grep -qxF '+------------+---------+--------+------+/C:\>/' ||
    fail "the last rows are not left whole, the cursor below them"

# Ctrl-C is the interrupt it is in a terminal of its own.
type_line "clear; sh -c '\"\$0\"; echo status=\$?' $QBIN"
wait_for "F10"
keys C-c
wait_for "status=130"
echo PASS

#!/usr/bin/env bash
# F8 shows the memory map with the interpreter, the shell's own program by its
# DOS path and the free memory; a key ends it, and Ctrl-O then shows the map
# as the user screen.
source "$(dirname "$0")/lib.sh"

D="$WORK/drive"
mkdir -p "$D"
echo x >"$D/A.TXT"
start_pane
# The build directory is drive D:, so that the program has a DOS path.
type_line "cd '$D' && BLUEPANEL_DRIVES='C=$D;D=$BP_BUILD_DIR' $QBIN; echo status=\$?"
wait_for "10Quit"

keys F8
wait_for 'Карта оперативной памяти'
map=$(screen)
grep -qF 'Сегмент:смещение   Длина блока    Спецификация файла' <<<"$map" || fail "column heads"
grep -qE '^║ +║ +[0-9A-F]{3,4}:0000 +[0-9A-F]+ +COMMAND\.COM' <<<"$map" || fail "no block of COMMAND.COM"
grep -qE '^║ +║ +[0-9A-F]{3,4}:0000 +[0-9A-F]+ +D:\\BLUEPA~[0-9] ' <<<"$map" || fail "no block of the shell's program D:\\BLUEPA~n"
grep -qE '^║ +║ +[0-9A-F]{3,4}:0000 +[0-9A-F]+ +Free block' <<<"$map" || fail "no free block"
# The free block is the last line.
[ "$(grep -E ':0000 ' <<<"$map" | tail -1 | grep -c 'Free block')" = 1 ] || fail "free block is not last"

keys Enter
wait_gone 'Карта оперативной памяти'
wait_panel
row 3 | grep -qF 'a.txt' || fail "panel not back after the map"

keys C-o
wait_for 'Карта оперативной памяти'
screen | grep -qF 'Free block' || fail "user screen does not hold the map"
keys C-o
wait_gone 'Карта оперативной памяти'
wait_panel

keys F10
wait_for "status=1"
echo PASS

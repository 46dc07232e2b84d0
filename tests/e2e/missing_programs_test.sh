#!/usr/bin/env bash
# A shell copied away from its interpreter, a relative COMSPEC and an EDITOR
# naming a missing program: each is said plainly, and nothing else runs in
# their place.
source "$(dirname "$0")/lib.sh"

D="$WORK/drive"
mkdir -p "$D" "$WORK/alone"
echo text >"$D/NOTE.TXT"
printf '#!/bin/sh\ntouch %s/PLANTED\n' "$WORK" >"$D/COMMAND.COM"
chmod +x "$D/COMMAND.COM"
cp "$BIN" "$WORK/alone/bluepanel"
start_pane

# No interpreter beside the program: commands and F2 say so.
type_line "cd '$D' && BLUEPANEL_DRIVES='C=$D' $WORK/alone/bluepanel; echo status=\$?"
wait_for "10Quit"
enter_line "echo hi"
wait_panel
keys C-o
wait_user_screen
upper_rows | grep -qF "Нет командного процессора: не найден $WORK/alone/bluepanel-command" ||
    fail "no word of the missing interpreter on the user screen"
upper_rows | grep -qx 'hi *' && fail "the command ran without an interpreter"
keys C-o
wait_panel
keys End F2
wait_for "Copy file(s)"
text "COPY2.TXT"
keys Enter
wait_for "Нет командного процессора"
keys Escape
wait_panel
[ -n "$(find_ci "$D" COPY2.TXT)" ] && fail "F2 made a file without an interpreter"
keys F10
wait_for "status=1"

# A relative COMSPEC is passed over, once said, and the file of that name
# in the browsed directory never runs.
type_line "clear; COMSPEC=COMMAND.COM BLUEPANEL_DRIVES='C=$D' $QBIN; echo status=\$?"
wait_for "10Quit"
enter_line "echo one"
wait_panel
enter_line "echo two"
wait_panel
keys C-o
wait_user_screen
[ "$(upper_rows | grep -c 'COMSPEC=COMMAND.COM - не абсолютный путь к программе')" = 1 ] ||
    fail "COMSPEC passed over is not said exactly once"
upper_rows | grep -qx 'two *' || fail "the shell's own interpreter did not run the command"
[ -e "$WORK/PLANTED" ] && fail "COMMAND.COM of the browsed directory ran"
keys C-o
wait_panel
keys F10
wait_for "status=1"

# EDITOR naming a missing program: said, and no other editor starts.
type_line "clear; EDITOR=no-such-editor BLUEPANEL_DRIVES='C=$D' $QBIN; echo status=\$?"
wait_for "10Quit"
keys Home F6
wait_panel
keys C-o
wait_user_screen
upper_rows | grep -qF 'EDITOR=no-such-editor: программа no-such-editor не найдена' ||
    fail "no word of the missing editor"
keys C-o
wait_panel
keys F10
wait_for "status=1"
echo PASS

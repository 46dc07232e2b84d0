#!/usr/bin/env bash
# What a command writes stays on the user screen: after a one-line command run
# from the panel, from the user-screen mode, or by Enter on an executable file,
# the user screen (Ctrl-O) shows that output above the command line.
source "$(dirname "$0")/lib.sh"

D="$WORK/drive"
mkdir -p "$D"
printf '#!/bin/sh\necho ran-script\n' >"$D/RUN.SH"
chmod +x "$D/RUN.SH"
start_pane
start_shell "$D"

# Output lines of a command, not the echoed command text itself.
output_shown() { upper_rows | sed 's/echo [a-z-]*//g' | grep -qF -- "$1"; }

enter_line "echo from-panel"
wait_panel
keys C-o
wait_user_screen
wait_row 24 'C:\>'
output_shown from-panel || fail "output of a command run from the panel is not on the user screen"

# In the user-screen mode the new prompt must not cover the output.
enter_line "echo in-mode"
wait_row 24 'C:\>'
sleep 0.5
output_shown in-mode || fail "output of a command run in the user-screen mode is not on the screen"
keys C-o
wait_panel

keys Home Enter
wait_panel
keys C-o
wait_user_screen
output_shown ran-script || fail "output of a file run with Enter is not on the user screen"
keys C-o
wait_panel

keys F10
wait_for "status=1"
echo PASS

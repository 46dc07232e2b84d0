#!/usr/bin/env bash
# Commands and Enter run only what the user meant: files named like commands
# (DIR, TYPE, CLS, DEL among them, typed in capitals as on DOS)
# stay files; typed options stay options, names put with Ctrl-Enter stay
# names; a stale entry and a pipe run nothing; row 24 shows the held text
# after a dialog's cancel.
source "$(dirname "$0")/lib.sh"

D="$WORK/drive"
mkdir -p "$D"
plant='#!/bin/sh
touch '"$WORK"'/PWNED
'
printf '%s' "$plant" >"$D/ls"         # not executable, a command's name
printf '%s' "$plant" >"$D/CAT"        # executable, a command's name
chmod +x "$D/CAT"
printf '%s' "$plant" >"$D/x.sh"
chmod +x "$D/x.sh"
echo notes-text >"$D/notes.txt"
echo a >"$D/a.txt"
: >"$D/-f"
: >"$D/-i"
: >"$D/--checkpoint=1"
: >"$D/--checkpoint-action=exec=sh x.sh"
printf '#!/bin/sh\necho ran-a-id\n' >"$D/a&id"
chmod +x "$D/a&id"
mkfifo "$D/fifo"
for cmd in DIR TYPE CLS DEL; do printf '%s' "$plant" >"$D/$cmd" && chmod +x "$D/$cmd"; done
echo doomed >"$D/doomed.txt"
: >"$D/\$(id)"
: >"$D/\`id\`"
start_pane
start_shell "$D"

pwned() { [ -e "$WORK/PWNED" ]; }

# Puts the cursor on the entry whose name cell is exactly the text.
goto() {
    local r
    keys Home
    for r in $(seq 3 21); do
        if row "$r" | sed 's/│.*//; s/^║//; s/ *$//' | grep -qxF -- "$1"; then
            [ "$r" -gt 3 ] && for _ in $(seq 4 "$r"); do keys Down; done
            return 0
        fi
    done
    fail "no entry shows [$1]"
}

# DOS commands typed in capitals are the interpreter's own, never the
# programs of those names planted here.
user_screen_shows() {
    keys C-o
    wait_user_screen
    upper_rows | grep -q -- "$1" || fail "$2"
    keys C-o
    wait_panel
}
enter_line "DIR"
wait_panel
user_screen_shows '^NOTES    TXT' "DIR did not list the directory"
enter_line "CLS"
wait_panel
keys C-o
wait_user_screen
upper_rows | grep -qF 'NOTES    TXT' && fail "CLS did not clear the user screen"
keys C-o
wait_panel
enter_line "TYPE notes.txt"
wait_panel
user_screen_shows '^notes-text *$' "TYPE did not show notes.txt"
enter_line "DEL doomed.txt"
wait_panel
[ -e "$D/doomed.txt" ] && fail "DEL did not delete doomed.txt"
pwned && fail "a planted DIR, TYPE, DEL or CLS ran"

# A local file never shadows a command.
enter_line "ls"
wait_panel
enter_line "cat notes.txt"
wait_panel
pwned && fail "a local file ran in place of ls or cat"
keys C-o
wait_user_screen
upper_rows | grep -qx 'notes-text *' || fail "cat did not show notes.txt"
keys C-o
wait_panel

# A name with a leading dash is a file, not an option.
text "rm "
goto "-f"
keys C-j
keys Enter
wait_panel
for _ in $(seq 1 "$WAIT_TENTHS"); do [ -e "$D/-f" ] || break; sleep 0.1; done
[ -e "$D/-f" ] && fail "rm with Ctrl-Enter on -f did not remove -f"

# A typed option stays an option beside a file of its name: rm asks.
enter_line "rm -i a.txt"
wait_for "rm: remove regular file 'a.txt'?"
keys n Enter
wait_panel
[ -e "$D/a.txt" ] && [ -e "$D/-i" ] || fail "rm -i removed without asking"

# Names that tar would read as options stay names.
text "tar cf b.tar a.txt "
goto "--chec~1"
keys C-j
goto "--chec~1.sh"
keys C-j
expect_row 24 'C:\>tar cf b.tar a.txt --chec~1 --chec~1.sh'
keys Enter
wait_panel
wait_file "$D" b.tar
pwned && fail "the --checkpoint names ran x.sh"
[ "$(tar tf "$D/b.tar" | sort | tr '\n' '|')" = "./--checkpoint-action=exec=sh x.sh|./--checkpoint=1|a.txt|" ] ||
    fail "tar did not take the names as files: $(tar tf "$D/b.tar")"

# A Ctrl-Enter name inside quotes the user typed stays the name: in double
# quotes, backquotes in double quotes, glued inside single quotes.
for form in '"|$(id)|"' '"|`id`|"' "a'|\$(id)|'"; do
    IFS='|' read -r before name after <<<"$form"
    text "printf '[%s]' $before"
    goto "$name"
    keys C-j
    text "$after"
    keys Enter
    wait_panel
done
keys C-o
wait_user_screen
upper_rows | grep -qF '[$(id) ]' || fail "the name \$(id) inside double quotes did not arrive as itself"
upper_rows | grep -qF '[`id` ]' || fail "the name \`id\` inside double quotes did not arrive as itself"
upper_rows | grep -qF '[a$(id) ]' || fail "the name \$(id) inside single quotes did not arrive as itself"
upper_rows | grep -qF 'uid=' && fail "a name inside typed quotes ran as a command"
keys C-o
wait_panel

# Enter on an entry renamed away under the shell runs nothing.
goto "a&id"
mv "$D/a&id" "$WORK/moved"
keys Enter
wait_for "Файл исчез или изменён: a&id"
keys Escape
wait_panel
keys C-o
wait_user_screen
upper_rows | grep -qF 'ran-a-id' && fail "the stale a&id ran"
upper_rows | grep -qF 'uid=' && fail "a&id reached a shell"
keys C-o
wait_panel

# Enter on a pipe says so at once.
goto "fifo"
keys Enter
wait_for "Это не программа: fifo"
keys Escape
wait_panel

# The held text stands on row 24 after F4 and Esc, and is what runs.
text "rm "
keys F4
wait_for "Make directory"
keys Escape
wait_panel
text "notes.txt"
expect_row 24 'C:\>rm notes.txt'
keys Enter
wait_panel
for _ in $(seq 1 "$WAIT_TENTHS"); do [ -e "$D/notes.txt" ] || break; sleep 0.1; done
[ -e "$D/notes.txt" ] && fail "rm notes.txt did not run"

pwned && fail "something planted ran"
keys F10
wait_for "status=1"
echo PASS

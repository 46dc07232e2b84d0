# Helpers for end-to-end tests: the built programs in a real terminal (tmux).
set -euo pipefail

BP_BUILD_DIR=${BP_BUILD_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../../build" && pwd)}
BIN="$BP_BUILD_DIR/bluepanel"
# The program as a word of a typed command line, wherever the clone lies.
QBIN=$(printf '%q' "$BIN")
SOCK="bp-e2e-$$-$RANDOM"
TMUX_CMD=(tmux -L "$SOCK" -f /dev/null)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/bp-e2e.XXXXXX")
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

cleanup() {
    "${TMUX_CMD[@]}" kill-server >/dev/null 2>&1 || true
    chmod -R u+w "$WORK" 2>/dev/null || true
    # A program of the pane may still be ending; try again rather than fail.
    for _ in 1 2 3 4 5; do
        rm -rf "$WORK" 2>/dev/null && break
        sleep 0.2
    done
    return 0
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    echo "---- screen ----" >&2
    screen >&2 || true
    exit 1
}

# Starts bash in an 80x25 pane; the shell under test is run from it, so that
# the pane outlives the program and its exit status can be read.
start_pane() {
    local cols=${1:-80} rows=${2:-25}
    "${TMUX_CMD[@]}" new-session -d -s t -x "$cols" -y "$rows" \
        "env -i PATH=/usr/bin:/bin HOME=$WORK HISTFILE=/dev/null TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 bash --norc --noprofile"
    "${TMUX_CMD[@]}" set-option -t t status off >/dev/null
    "${TMUX_CMD[@]}" set-option -g escape-time 0 >/dev/null
    sleep 0.3
}

# The slow-disk shim to preload, as a path: LD_PRELOAD splits at blanks, so
# it is preloaded from the work directory, whose name has none, wherever the
# clone lies.
slow_disk_shim() {
    [ -f "$BP_BUILD_DIR/tests/libbpslowreads.so" ] || fail "no slow-disk shim in $BP_BUILD_DIR/tests"
    cp "$BP_BUILD_DIR/tests/libbpslowreads.so" "$WORK/libbpslowreads.so"
    echo "$WORK/libbpslowreads.so"
}

# Runs a command line in the pane's bash.
type_line() { "${TMUX_CMD[@]}" send-keys -t t -l "$1"; "${TMUX_CMD[@]}" send-keys -t t Enter; }
# The shell under test: the pane's bash runs it as its child.
shell_pid() { { pgrep -P "$("${TMUX_CMD[@]}" display-message -t t -p '#{pane_pid}')" -f bluepanel || true; } | head -1; }

# Waits until the shell waits for the terminal again (twice in a row, so
# that a key just sent has been taken), at most 5 s; on a loaded machine a
# fixed pause is not enough.
settle() {
    local p w1 w2
    p=$(shell_pid)
    [ -n "$p" ] || return 0
    for _ in $(seq 1 100); do
        w1=$(cat "/proc/$p/wchan" 2>/dev/null) || return 0
        sleep 0.03
        w2=$(cat "/proc/$p/wchan" 2>/dev/null) || return 0
        case "$w1/$w2" in *poll*/*poll*) return 0 ;; esac
    done
}

# One key at a time, as a person types: the shell drops keys typed ahead of
# the key it is working on.
keys() {
    local k
    for k in "$@"; do
        "${TMUX_CMD[@]}" send-keys -t t "$k"
        sleep 0.08
        settle
    done
}
# Types a text one character at a time.
text() {
    local s=$1 i
    for ((i = 0; i < ${#s}; i++)); do
        "${TMUX_CMD[@]}" send-keys -t t -l "${s:i:1}"
        sleep 0.04
        settle
    done
}
screen() { "${TMUX_CMD[@]}" capture-pane -t t -p; }
screen_colour() { "${TMUX_CMD[@]}" capture-pane -t t -p -e; }
row() { screen | sed -n "${1}p"; }
cursor() { "${TMUX_CMD[@]}" display-message -t t -p '#{cursor_x},#{cursor_y}'; }

# Waits until the screen shows the text (a fixed string), at most $2
# seconds (30 unless said: see WAIT_TENTHS).
wait_for() {
    local text=$1 tenths=$((${2:-30} * 10))
    for _ in $(seq 1 "$tenths"); do
        screen | grep -qF -- "$text" && return 0
        sleep 0.1
    done
    fail "timed out waiting for: $text"
}

expect_row() {
    local n=$1 want=$2 got
    got=$(row "$n")
    [ "$got" = "$want" ] || fail "row $n: got [$got] want [$want]"
}

# Starts the shell in the pane's bash from the host directory $1, with drive
# C: mapped to $2 (default: $1), and waits for its key bar.
start_shell() {
    local dir=$1 drive=${2:-$1}
    type_line "cd '$dir' && BLUEPANEL_DRIVES='C=$drive' $QBIN; echo status=\$?"
    wait_for "10Quit"
}

# Types a command line one character at a time and presses Enter.
enter_line() { text "$1"; keys Enter; }

# The waits below give up after this many tenths of a second: only a fault
# takes that long, and on a machine loaded with the whole suite at once a
# program may take seconds to start.
WAIT_TENTHS=${BP_E2E_WAIT_TENTHS:-300}

# Runs "$@" every tenth of a second until it succeeds (true) or
# WAIT_TENTHS have passed (false).
wait_until() {
    for _ in $(seq 1 "$WAIT_TENTHS"); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# Waits until row $1 equals $2 exactly, at most 30 s.
wait_row() {
    local n=$1 want=$2
    for _ in $(seq 1 "$WAIT_TENTHS"); do
        [ "$(row "$n")" = "$want" ] && return 0
        sleep 0.1
    done
    fail "timed out waiting for row $n to be [$want], it is [$(row "$n")]"
}

# Waits until the screen no longer shows the text (a fixed string), at most 30 s.
wait_gone() {
    local text=$1
    for _ in $(seq 1 "$WAIT_TENTHS"); do
        screen | grep -qF -- "$text" || return 0
        sleep 0.1
    done
    fail "timed out waiting for [$text] to go"
}

# Rows 1 to 23, where the panel or the user screen stands.
upper_rows() { screen | sed -n 1,23p; }

# The panel is on the screen: its frame's top left corner and the key bar.
wait_panel() {
    for _ in $(seq 1 "$WAIT_TENTHS"); do
        row 1 | grep -q '^╔' && row 25 | grep -qF '10Quit' && return 0
        sleep 0.1
    done
    fail "timed out waiting for the panel"
}

# The user screen is shown (Ctrl-O): the panel's frame has gone from row 1.
wait_user_screen() {
    for _ in $(seq 1 "$WAIT_TENTHS"); do
        row 1 | grep -q '^╔' || return 0
        sleep 0.1
    done
    fail "timed out waiting for the user screen"
}

# The file named $2 in directory $1 in any letter case (DOS names have no
# case; new names are made on the host as the shell spells them).
find_ci() { find "$1" -maxdepth 1 -iname "$2" -print -quit 2>/dev/null; }

# Waits until a file named $2 (any case) exists in directory $1, at most 30 s.
wait_file() {
    for _ in $(seq 1 "$WAIT_TENTHS"); do
        [ -n "$(find_ci "$1" "$2")" ] && return 0
        sleep 0.1
    done
    fail "timed out waiting for $2 in $1 (holds: $(ls "$1"))"
}

# Resizes the pane's window (tmux 3.3a: resize-window on a detached session).
resize() { "${TMUX_CMD[@]}" resize-window -t t -x "$1" -y "$2"; }

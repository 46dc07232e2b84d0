# Helpers for the benchmarks that drive the built programs in tmux. They print
# figures and never fail on a slow machine; they stop only when a program does
# not show what it should at all.
set -euo pipefail

SRC_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BP_BUILD_DIR=${BP_BUILD_DIR:-$SRC_DIR/build-rel}
BIN="$BP_BUILD_DIR/bluepanel"
QBIN=$(printf '%q' "$BIN")
CMD_BIN="$BP_BUILD_DIR/bluepanel-command"
TMUX_CMD=(tmux -L "bench-$$" -f /dev/null)
WORK=${BENCH_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/bp-bench.XXXXXX")}

[ -x "$BIN" ] || { echo "no $BIN: build with cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release" >&2; exit 2; }

bench_cleanup() {
    "${TMUX_CMD[@]}" kill-server >/dev/null 2>&1 || true
    chmod -R u+w "$WORK" 2>/dev/null || true
    rm -rf "$WORK"
}
trap bench_cleanup EXIT
trap 'exit 143' TERM INT HUP

die() {
    echo "benchmark stopped: $*" >&2
    screen >&2 || true
    exit 1
}

# Starts bash in a pane of its own window; the programs are run from it.
# $1 names the pane's session.
start_pane() {
    local name=$1
    if "${TMUX_CMD[@]}" has-session 2>/dev/null; then
        "${TMUX_CMD[@]}" new-session -d -s "$name" -x 80 -y 25 \
            "env -i PATH=/usr/bin:/bin HOME=$WORK TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 bash --norc --noprofile"
    else
        "${TMUX_CMD[@]}" new-session -d -s "$name" -x 80 -y 25 \
            "env -i PATH=/usr/bin:/bin HOME=$WORK TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 bash --norc --noprofile"
        "${TMUX_CMD[@]}" set-option -g escape-time 0 >/dev/null
    fi
    "${TMUX_CMD[@]}" set-option -t "$name" status off >/dev/null
    PANE=$name
    sleep 0.3
}

type_line() { "${TMUX_CMD[@]}" send-keys -t "$PANE" -l "$1"; "${TMUX_CMD[@]}" send-keys -t "$PANE" Enter; }
key() { "${TMUX_CMD[@]}" send-keys -t "$PANE" "$1"; }
keys() {
    local k
    for k in "$@"; do key "$k"; sleep 0.12; done
}
# One character at a time: the shell drops keys typed ahead.
text() {
    local s=$1 i
    for ((i = 0; i < ${#s}; i++)); do
        "${TMUX_CMD[@]}" send-keys -t "$PANE" -l "${s:i:1}"
        sleep 0.08
    done
}
screen() { "${TMUX_CMD[@]}" capture-pane -t "$PANE" -p; }

# Waits until the screen shows the text (a fixed string), at most $2 seconds.
wait_for() {
    local want=$1 limit=${2:-10} end
    end=$(($(date +%s) + limit))
    until screen | grep -qF -- "$want"; do
        [ "$(date +%s)" -lt "$end" ] || die "timed out waiting for: $want"
        sleep 0.1
    done
}

now() { date +%s.%N; }
# Seconds between two `now` readings, to milliseconds.
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }

# "min / median / max" of the figures given, in seconds.
spread() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.3f / %.3f / %.3f", v[1], m, v[NR] }'; }
# The median of the figures given.
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    printf "%.6f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

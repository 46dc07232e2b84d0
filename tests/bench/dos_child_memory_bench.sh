#!/usr/bin/env bash
# The conventional memory a child gets from the DOS program, as DOSBox's MEM
# reports it when run from the shell's command line: in a directory of 1600
# entries (the shell keeps 1500) and in one of 10. Prints the figures.
# Usage: tests/bench/dos_child_memory_bench.sh [BPTEST.COM] (default build-test/dos/)
set -euo pipefail
program=${1:-$(dirname "$0")/../../build-test/dos/BPTEST.COM}
command -v dosbox >/dev/null || { echo "dosbox is not installed"; exit 1; }
[ -r "$program" ] || { echo "no $program: build the tests first"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/c/BIG" "$work/c/SMALL" "$work/d"
for i in $(seq 1 1600); do : >"$work/c/BIG/F$(printf %04d "$i").DAT"; done
for i in $(seq 1 10); do : >"$work/c/SMALL/F$i.DAT"; done
cp "$program" "$work/d/BPTEST.COM"
# m e m Enter, Ctrl-O (the user screen with MEM's words), Ctrl-O, F10; in the
# big directory a key first for the box that names the entries not listed.
python3 - "$work/d" <<'PY'
import struct, sys
keys = [0x326D, 0x1265, 0x326D, 0x1C0D, 0x180F, 0x180F, 0x4400]
open(sys.argv[1] + '/K.BIN', 'wb').write(b''.join(struct.pack('<H', k) for k in keys))
open(sys.argv[1] + '/KB.BIN', 'wb').write(b''.join(struct.pack('<H', k) for k in [0x3920] + keys))
PY
cat >"$work/d/DOSBOX.CNF" <<CNF
[sdl]
output=surface
[dosbox]
memsize=16
[cpu]
core=normal
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
mount c $work/c
mount d $work/d
c:
cd \\BIG
d:\\bptest.com d:\\kb.bin d:\\sbig.bin
cd \\SMALL
d:\\bptest.com d:\\k.bin d:\\ssmall.bin
exit
CNF
(cd "$work/d" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 dosbox -conf DOSBOX.CNF -noconsole >dosbox.log 2>&1)
python3 - "$work/d" <<'PY'
import sys
for name, what in (('SBIG.BIN', '1600 entries (1500 listed)'), ('SSMALL.BIN', '10 entries')):
    b = open(sys.argv[1] + '/' + name, 'rb').read()
    said = None
    for k in range(len(b) // 4000):
        s = b[k * 4000:(k + 1) * 4000]
        for r in range(25):
            row = bytes(s[(r * 80 + c) * 2] for c in range(80)).decode('cp866').strip()
            if 'conventional' in row:
                said = row
    print(f"{what:28} MEM from a child: {said or 'not seen'}")
PY

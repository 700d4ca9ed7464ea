#!/bin/sh
# Realtime factor of xmrender (whole-process CPU time) on the built-in song and a corpus module,
# the mixer's own throughput, and optionally a profile of where xmrender spends its time.
# usage: bench/audio/run.sh BUILD_DIR [--profile]
set -eu
BUILD=$1
PROFILE=${2:-}
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
cmake --build "$BUILD" --target xmrender mixer_bench -j2 >/dev/null
XMRENDER="$BUILD/xmrender"
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT

measure() {   # name, then xmrender arguments before -o
    name=$1
    shift
    best=""
    for run in 1 2 3; do
        /usr/bin/time -f "%U %S" -o "$OUT/time" "$XMRENDER" "$@" -o - >"$OUT/pcm" 2>/dev/null
        cpu=$(awk '{ printf "%.3f", $1 + $2 }' "$OUT/time")
        if [ -z "$best" ] || awk -v a="$cpu" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$cpu; fi
    done
    audio=$(awk -v bytes="$(wc -c <"$OUT/pcm")" 'BEGIN { printf "%.2f", bytes / 4 / 44100 }')
    factor=$(awk -v a="$audio" -v c="$best" 'BEGIN { printf "%.1f", (c > 0 ? a / c : 0) }')
    printf '%-28s %8s s audio %8s s CPU %10sx realtime\n' "$name" "$audio" "$best" "$factor"
}

echo "xmrender, whole process, best of 3:"
measure "built-in song"
measure "dream-candy.xm" "$SOURCE/tests/corpus/libxm/dream-candy.xm"
echo
echo "mixer alone:"
"$BUILD/bench/audio/mixer_bench"

if [ "$PROFILE" = "--profile" ]; then
    echo
    echo "callgrind, dream-candy.xm, 60 s of audio (inclusive cost of the top functions):"
    valgrind --tool=callgrind --callgrind-out-file="$OUT/cg.out" \
        "$XMRENDER" "$SOURCE/tests/corpus/libxm/dream-candy.xm" --seconds 60 -o - >/dev/null 2>&1
    callgrind_annotate --inclusive=yes "$OUT/cg.out" 2>/dev/null | sed -n '1,40p' |
        grep -E 'Ir|mix_|render_|fill_block|player|tick|convert|update|process|sample_at' | head -25
fi

#!/bin/sh
# Frames per second of the intro at 640 x 480 with pacing off. Needs a display (run it under
# xvfb-run, as the bench_render target does). The start-up is taken out by timing a short and a
# long run and dividing the extra frames by the extra time.
# Usage: frame_rate.sh path/to/textro [frames]
set -eu
exe=$1
frames=${2:-1500}
export SDL_AUDIODRIVER=dummy
out=$(mktemp -d)
run() {
    start=$(date +%s.%N)
    TEXTRO_TEST="nopace;nobox;out=$out;close=$1${2:+;keys=$2}" "$exe" >/dev/null 2>&1
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { print b - a }' 
}
for mode in on off; do
    keys=""
    [ "$mode" = off ] && keys="0:down:83,1:up:83"
    short=$(run 100 "$keys")
    long=$(run $((100 + frames)) "$keys")
    awk -v m="$mode" -v n="$frames" -v s="$short" -v l="$long" \
        'BEGIN { printf "stars %-3s: %d frames in %.2f s -> %.1f frames per second\n", m, n, l - s, n / (l - s) }' 
done
rm -rf "$out"

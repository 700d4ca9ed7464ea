#!/bin/sh
# Sound path speed against two independent players, in one run on one machine: whole-process
# CPU time (user + system) of 8 back-to-back renders of a module to a WAV file, median of 5,
# for xmrender, `xmp -i linear` and `openmpt123 --filter 2 --no-float`, all at 44100 Hz with
# linear interpolation; then the mixer alone, and optionally a profile of xmrender.
# Installs the two peers when they are missing. Not part of the test command.
# usage: bench/audio/run.sh BUILD_DIR [--profile]
set -eu
BUILD=$1
PROFILE=${2:-}
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
RENDERS=8
ROUNDS=5
cmake --build "$BUILD" --target xmrender mixer_bench -j2 >/dev/null
XMRENDER="$BUILD/xmrender"

install_peers() {
    missing=""
    command -v xmp >/dev/null 2>&1 || missing="$missing xmp"
    command -v openmpt123 >/dev/null 2>&1 || missing="$missing openmpt123"
    command -v /usr/bin/time >/dev/null 2>&1 || [ -x /usr/bin/time ] || missing="$missing time"
    [ -z "$missing" ] && return 0
    echo "installing$missing"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO=sudo
    $SUDO apt-get install -y --no-install-recommends $missing >/dev/null
}
install_peers

OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT

# The command that renders module $2 to $OUT/out.wav with player $1 (paths without quotes).
render_command() {
    case $1 in
    xmrender)
        if [ "$2" = built-in ]; then echo "'$XMRENDER' -o '$OUT/out.wav'"
        else echo "'$XMRENDER' '$2' -o '$OUT/out.wav'"; fi ;;
    xmp) echo "xmp -q --norc --nocmd -i linear -f 44100 -o '$OUT/out.wav' '$2'" ;;
    openmpt123)
        echo "openmpt123 -q --batch --filter 2 --no-float --samplerate 44100 --force -o '$OUT/out.wav' '$2'" ;;
    esac
}

# CPU seconds of $RENDERS back-to-back renders (the shell and all its children).
cpu_of_renders() {
    cmd=$(render_command "$1" "$2")
    /usr/bin/time -f "%U %S" -o "$OUT/time" sh -c "
        i=0
        while [ \$i -lt $RENDERS ]; do $cmd </dev/null >/dev/null 2>&1 || exit 1; i=\$((i + 1)); done"
    awk '{ printf "%.2f", $1 + $2 }' "$OUT/time"
}

median() { tr ' ' '\n' | grep . | sort -n | sed -n "$(((ROUNDS + 1) / 2))p"; }

echo "Whole-process CPU of $RENDERS back-to-back renders to WAV, median of $ROUNDS (rounds interleave the players):"
echo
echo "| module | xmrender | xmp (linear) | openmpt123 (linear) | xmrender vs the faster |"
echo "|---|---|---|---|---|"
for module in "$SOURCE/tests/corpus/libxm/dream-candy.xm" \
              "$SOURCE/tests/corpus/libxm/waveform-control-autovibrato.xm" built-in; do
    own="" xmp_t="" mpt_t=""
    round=0
    while [ $round -lt $ROUNDS ]; do
        own="$own $(cpu_of_renders xmrender "$module")"
        peer=$module
        [ "$module" = built-in ] && peer="$SOURCE/resources/song.xm"
        xmp_t="$xmp_t $(cpu_of_renders xmp "$peer")"
        mpt_t="$mpt_t $(cpu_of_renders openmpt123 "$peer")"
        round=$((round + 1))
    done
    a=$(echo "$own" | median) b=$(echo "$xmp_t" | median) c=$(echo "$mpt_t" | median)
    name=$(basename "$module")
    [ "$module" = built-in ] && name="resources/song.xm (built-in)"
    awk -v n="$name" -v a="$a" -v b="$b" -v c="$c" 'BEGIN {
        f = b < c ? b : c
        printf "| %s | %.2f s | %.2f s | %.2f s | %.2fx |\n", n, a, b, c, (a > 0 ? f / a : 0) }'
done
echo
echo "mixer alone:"
"$BUILD/bench/audio/mixer_bench"

if [ "$PROFILE" = "--profile" ]; then
    echo
    for module in "$SOURCE/tests/corpus/libxm/dream-candy.xm" \
                  "$SOURCE/tests/corpus/libxm/waveform-control-autovibrato.xm"; do
        echo "callgrind (SSE2 path: valgrind lacks some AVX2 forms and all of AVX-512), $(basename "$module"), 60 s of audio:"
        TEXTRO_MIX_PATH=sse2 valgrind --tool=callgrind --callgrind-out-file="$OUT/cg.out" \
            "$XMRENDER" "$module" --seconds 60 -o - >/dev/null 2>&1
        callgrind_annotate "$OUT/cg.out" 2>/dev/null | grep -E '^ *[0-9,]+ \(' | head -12
        echo
    done
fi

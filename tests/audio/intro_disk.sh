#!/bin/sh
# The intro under a virtual X server with SDL's disk audio driver: from its first sounding
# frame it must write exactly the bytes xmrender renders for the built-in song.
# usage: intro_disk.sh TEXTRO XMRENDER      (needs Xvfb)
set -u
TEXTRO=$1
XMRENDER=$2
SECONDS_COMPARED=4
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

"$XMRENDER" -o - --seconds 8 >"$WORK/xmrender.raw" 2>/dev/null || { echo "intro_disk: xmrender failed"; exit 1; }

# A close request after about 7 s of frames (paced at 60 a second) ends the intro cleanly.
TEXTRO_TEST="close=$(( (SECONDS_COMPARED + 3) * 60 ));nobox" SDL_VIDEODRIVER=x11 \
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/intro.raw" \
    timeout 60 sh "$(dirname "$0")/../shell/on_virtual_display.sh" "$TEXTRO" >"$WORK/intro.log" 2>&1 ||
    { echo "intro_disk: the intro failed:"; cat "$WORK/intro.log"; exit 1; }

python3 - "$WORK/intro.raw" "$WORK/xmrender.raw" "$SECONDS_COMPARED" <<'PY'
import sys
def from_first_sound(data):
    for i in range(0, len(data) - 3, 4):
        if data[i:i + 4] != b"\0\0\0\0":
            return data[i:]
    return b""
try:
    intro = from_first_sound(open(sys.argv[1], 'rb').read())
except OSError:
    sys.exit("intro_disk: the intro wrote no audio")
reference = from_first_sound(open(sys.argv[2], 'rb').read())
n = 4 * 44100 * int(sys.argv[3])
if len(intro) < n:
    sys.exit("intro_disk: only %.2f s of sound from the intro" % (len(intro) / 4 / 44100))
if intro[:n] != reference[:n]:
    first = next(i for i in range(n) if intro[i] != reference[i])
    sys.exit("intro_disk: the intro's sound differs from xmrender at frame %d" % (first // 4))
print("intro_disk: the intro's first %s s of sound equal xmrender's bytes" % sys.argv[3])
PY

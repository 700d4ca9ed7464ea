#!/bin/sh
# Plays the stream through a real audio server with a null sink and checks the recording:
# the song's opening arrives bit for bit, and after a stop and a new start it arrives again.
# (On a loaded machine the server may drop or pad audio later on; the exact comparison of
# whole renders is done with SDL's disk driver in audio_device_tests.)
# With TEXTRO and XMRENDER it also runs the intro under a virtual X server, presses M, M and
# checks that the built-in song's opening arrives twice.
# usage: null_sink.sh AUDIO_DEVICE_TESTS [TEXTRO XMRENDER]   (needs pulseaudio, pulseaudio-utils;
#        for the intro also xvfb-run)
set -u
TESTS=$1
TEXTRO=${2:-}
XMRENDER=${3:-}
command -v pulseaudio >/dev/null && command -v parec >/dev/null || {
    echo "null_sink: pulseaudio and parec are needed (apt-get install pulseaudio pulseaudio-utils)"
    exit 1
}
WORK=$(mktemp -d)
export XDG_RUNTIME_DIR="$WORK/xdg"
mkdir -p "$XDG_RUNTIME_DIR"
export PULSE_RUNTIME_PATH="$XDG_RUNTIME_DIR/pulse"
cleanup() {
    [ -n "${PAREC:-}" ] && kill "$PAREC" 2>/dev/null
    pulseaudio -k 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

pulseaudio -D --exit-idle-time=-1 -n --load=module-native-protocol-unix \
    --load="module-null-sink sink_name=nullsink rate=44100" 2>"$WORK/pulse.log" || {
    echo "null_sink: pulseaudio did not start"; cat "$WORK/pulse.log"; exit 1; }
for i in 1 2 3 4 5 6 7 8 9 10; do pactl info >/dev/null 2>&1 && break; sleep 0.3; done
pactl set-default-sink nullsink

start_recording() {
    parec -d nullsink.monitor --raw --format=s16le --rate=44100 --channels=2 >"$1" &
    PAREC=$!
    # The recorder's first bytes come a second or so after it starts: play only once it records.
    for i in $(seq 1 50); do [ -s "$1" ] && break; sleep 0.1; done
    sleep 0.3
}

stop_recording() {
    sleep 1
    kill "$PAREC"
    wait "$PAREC" 2>/dev/null
    PAREC=
}

# Finds the reference's opening (40 ms of sound) twice in the recording.
opening_twice() {
    python3 - "$1" "$2" "$3" <<'PY'
import sys
# A server underrun plays silence in between but loses nothing: compare without silent frames.
def sounding(data):
    frames = [data[i:i + 4] for i in range(0, len(data) - 3, 4)]
    return b"".join(f for f in frames if f != b"\0\0\0\0")
what = sys.argv[3]
reference = sounding(open(sys.argv[1], 'rb').read())[:4 * 1764]
recording = sounding(open(sys.argv[2], 'rb').read())
def find(start):
    at = recording.find(reference, start)
    while at >= 0 and at % 4:
        at = recording.find(reference, at + 1)
    return at
first = find(0)
if first < 0:
    sys.exit("null_sink: %s: the opening was not received bit for bit (%d bytes recorded)"
             % (what, len(recording)))
if find(first + len(reference)) < 0:
    sys.exit("null_sink: %s: after stop and start the song did not play again from its start" % what)
print("null_sink: %s: the opening received exactly, twice: it restarted from its start" % what)
PY
}

start_recording "$WORK/recording.raw"
TEXTRO_REFERENCE="$WORK/reference.raw" SDL_AUDIODRIVER=pulseaudio \
    "$TESTS" --gtest_also_run_disabled_tests --gtest_filter='NullSink.*' || exit 1
stop_recording
[ -s "$WORK/reference.raw" ] || { echo "null_sink: the playing test did not run"; exit 1; }
opening_twice "$WORK/reference.raw" "$WORK/recording.raw" "stream" || exit 1

[ -n "$TEXTRO" ] || exit 0
"$XMRENDER" -o - --seconds 8 >"$WORK/song.raw" 2>/dev/null || { echo "null_sink: xmrender failed"; exit 1; }
start_recording "$WORK/intro.raw"
# M at about 4 s and again a second later, then a close request (frames are paced at 60 a second).
TEXTRO_TEST="keys=240:down:77,241:up:77,300:down:77,301:up:77;close=560;nobox" \
    SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=pulseaudio \
    timeout 60 xvfb-run -a -s '-screen 0 1024x768x24' "$TEXTRO" >"$WORK/intro.log" 2>&1 ||
    { echo "null_sink: the intro failed:"; cat "$WORK/intro.log"; exit 1; }
stop_recording
opening_twice "$WORK/song.raw" "$WORK/intro.raw" "intro, M, M"

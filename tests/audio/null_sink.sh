#!/bin/sh
# Plays the stream through a real audio server with a null sink and checks the recording:
# the song's opening arrives bit for bit, and after a stop and a new start it arrives again.
# (On a loaded machine the server may drop or pad audio later on; the exact comparison of
# whole renders is done with SDL's disk driver in audio_device_tests.)
# usage: null_sink.sh AUDIO_DEVICE_TESTS     (needs pulseaudio and pulseaudio-utils)
set -u
TESTS=$1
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

parec -d nullsink.monitor --raw --format=s16le --rate=44100 --channels=2 >"$WORK/recording.raw" &
PAREC=$!
# The recorder's first bytes come a second or so after it starts: play only once it records.
for i in $(seq 1 50); do [ -s "$WORK/recording.raw" ] && break; sleep 0.1; done
sleep 0.3
TEXTRO_REFERENCE="$WORK/reference.raw" SDL_AUDIODRIVER=pulseaudio \
    "$TESTS" --gtest_also_run_disabled_tests --gtest_filter='NullSink.*' || exit 1
sleep 1
kill "$PAREC"
wait "$PAREC" 2>/dev/null
PAREC=
[ -s "$WORK/reference.raw" ] || { echo "null_sink: the playing test did not run"; exit 1; }

python3 - "$WORK/reference.raw" "$WORK/recording.raw" <<'PY'
import sys
# A server underrun plays silence in between but loses nothing: compare without silent frames.
def sounding(data):
    frames = [data[i:i + 4] for i in range(0, len(data) - 3, 4)]
    return b"".join(f for f in frames if f != b"\0\0\0\0")
reference = sounding(open(sys.argv[1], 'rb').read()[:4 * 1764])  # the first 40 ms
recording = sounding(open(sys.argv[2], 'rb').read())
first = recording.find(reference)
while first >= 0 and first % 4:
    first = recording.find(reference, first + 1)
if first < 0:
    sys.exit("null_sink: the song's opening was not received bit for bit (%d bytes recorded)"
             % len(recording))
second = recording.find(reference, first + len(reference))
while second >= 0 and second % 4:
    second = recording.find(reference, second + 1)
if second < 0:
    sys.exit("null_sink: after stop and start the song did not play again from its start")
print("null_sink: the song's opening received exactly, twice: it restarted from its start")
PY

#!/bin/sh
# The song through a real audio server with a null sink, checked in what the server received:
# it plays from its start, and after a stop and a new start (the M key twice in the intro) it
# plays from its start again. On a loaded machine the server pads with silence when a stream runs
# late and may lose audio, so the check looks for the song's first second in 10 ms pieces, in
# order, allowing an offset, silence, dropped frames and small level differences; when it fails
# and the server was seen losing audio, the whole server run is repeated once. The exact bytes of
# a restart are checked without the server, on SDL's disk driver: after M, M the device gets
# xmrender's bytes.
# usage: null_sink.sh AUDIO_DEVICE_TESTS [TEXTRO XMRENDER]   (needs pulseaudio, pulseaudio-utils,
#        python3; for the intro also Xvfb)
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
export PULSE_RUNTIME_PATH="$XDG_RUNTIME_DIR/pulse"
PAREC=
cleanup() {
    [ -n "$PAREC" ] && kill "$PAREC" 2>/dev/null
    pulseaudio -k 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

# The intro under a virtual X server with the given key script; frames are paced at 60 a second
# but come slower on a loaded machine, hence the generous time limit.
run_intro() {
    TEXTRO_TEST="$1" SDL_VIDEODRIVER=x11 timeout 200 \
        sh "$(dirname "$0")/../shell/on_virtual_display.sh" "$TEXTRO" >"$2" 2>&1 ||
        { echo "null_sink: the intro failed:"; cat "$2"; return 1; }
}

# M at frame 120 stops the song, M at frame 180 loads and starts it again; close at frame 420.
M_M_KEYS="keys=120:down:77,121:up:77,180:down:77,181:up:77;close=420;nobox"

# Exact, without the server: on SDL's disk driver the device's file holds the song until the
# first M, the silence while the music is off (a stopped stream keeps its device open), and from
# the second M what the new start handed the device.
disk_restart_exact() {
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/disk.raw" run_intro "$M_M_KEYS" "$WORK/disk.log" ||
        return 1
    python3 - "$WORK/song.raw" "$WORK/disk.raw" <<'PY'
import sys
GAP = 4 * 44100 // 2  # bytes: half a second of silence, only the music switched off makes it
def first_sound(data, start=0):
    for i in range(start, len(data) - 3, 4):
        if data[i:i + 4] != b"\0\0\0\0":
            return i
    return -1
song = open(sys.argv[1], 'rb').read()
song = song[first_sound(song):]
try:
    recorded = open(sys.argv[2], 'rb').read()
except OSError:
    sys.exit("null_sink: disk, M, M: the intro wrote no audio")
played = first_sound(recorded)
gap = recorded.find(b"\0" * GAP, played) if played >= 0 else -1
restart = first_sound(recorded, (gap + 3) // 4 * 4) if gap >= 0 else -1
if restart < 0:
    sys.exit("null_sink: disk, M, M: no sound, then silence, then sound again")
device = recorded[restart:]
n = min(len(device), len(song)) // 4 * 4
if n < 4 * 44100 * 2:
    sys.exit("null_sink: disk, M, M: only %.2f s of sound after the restart" % (n / 4 / 44100))
if device[:n] != song[:n]:
    first = next(i for i in range(n) if device[i] != song[i])
    sys.exit("null_sink: disk, M, M: after the restart the device got other bytes than xmrender "
             "from frame %d" % (first // 4))
print("null_sink: disk, M, M: after the restart the device got xmrender's first %.2f s exactly"
      % (n / 4 / 44100))
PY
}

start_server() {
    rm -rf "$XDG_RUNTIME_DIR"
    mkdir -p "$XDG_RUNTIME_DIR"
    # norewinds: a sink that rewinds (when a stream connects or recovers from an underrun)
    # plays the rewound stretch again, but its monitor has already passed it on as silence, so
    # the recording would lose up to a few hundred milliseconds of the stream's audio.
    pulseaudio -D --exit-idle-time=-1 -n --load=module-native-protocol-unix \
        --load="module-null-sink sink_name=nullsink rate=44100 norewinds=1" 2>"$WORK/pulse.log" || {
        echo "null_sink: pulseaudio did not start"; cat "$WORK/pulse.log"; return 1; }
    for i in $(seq 1 50); do pactl info >/dev/null 2>&1 && break; sleep 0.2; done
    pactl set-default-sink nullsink && pactl set-sink-volume nullsink 100%
}

stop_server() {
    pulseaudio -k 2>/dev/null
    for i in $(seq 1 50); do pactl info >/dev/null 2>&1 || break; sleep 0.2; done
}

start_recording() {
    parec -d nullsink.monitor --raw --format=s16le --rate=44100 --channels=2 >"$1" &
    PAREC=$!
    # The recorder's first bytes come a second or so after it starts: play only once it records.
    for i in $(seq 1 100); do [ -s "$1" ] && break; sleep 0.1; done
    sleep 0.3
}

stop_recording() {
    sleep 1
    kill "$PAREC"
    wait "$PAREC" 2>/dev/null
    PAREC=
}

# Finds the reference's first second twice in the recording. Exit code 0: found twice; 1: not;
# 3: not, and the server was seen losing audio, or the opening was not found at all.
openings_twice() {
    python3 - "$1" "$2" "$3" <<'PY'
import sys
from array import array

RATE = 44100
CHUNK = 441             # frames compared at a time (10 ms)
CHUNKS = 100            # the opening looked for: the reference's first second
NEEDED = 75             # chunks of it that must be found in order
MAX_DROP = 1200         # frames a server may lose between two chunks
MAX_GAP_S = 80          # the built-in song is 89 s long: its own return cannot be taken for a start


def load(path):
    data = open(path, 'rb').read()
    samples = array('h')
    samples.frombytes(data[:len(data) // 4 * 4])
    if sys.byteorder == 'big':
        samples.byteswap()
    return samples


def sounding(samples):
    # Frames that are not digital silence, and where each came from in the recording.
    kept, where = array('h'), array('l')
    for f in range(len(samples) // 2):
        l, r = samples[2 * f], samples[2 * f + 1]
        if l or r:
            kept.append(l)
            kept.append(r)
            where.append(f)
    return kept, where


def close(a, b):
    return abs(a - b) <= 2 + abs(b) // 32   # about 3 % of the level


def chunk_at(rec, p, ref, k):
    # True when reference chunk k matches the recording's frames from p (early exit).
    if p < 0 or 2 * (p + CHUNK) > len(rec):
        return False
    base_r, base_x = 2 * k * CHUNK, 2 * p
    for i in range(2 * CHUNK):
        if not close(rec[base_x + i], ref[base_r + i]):
            return False
    return True


def follow(rec, ref, k0, p0):
    # From chunk k0 at frame p0, finds the later chunks allowing dropped frames; returns
    # (chunks found, frames lost).
    found, lost, last_k, last_p = 1, 0, k0, p0
    for k in range(k0 + 1, CHUNKS):
        expected = last_p + (k - last_k) * CHUNK
        for d in range(0, MAX_DROP + 1):
            if chunk_at(rec, expected - d, ref, k):
                found += 1
                lost += d
                last_k, last_p = k, expected - d
                break
            if d and d <= 64 and chunk_at(rec, expected + d, ref, k):
                found += 1
                last_k, last_p = k, expected + d
                break
    return found, lost


def candidates(rec, ref, k, exact_only):
    # Frames of the recording where reference chunk k begins, exact matches first.
    rec_bytes = rec.tobytes() if sys.byteorder == 'little' else None
    out = []
    if rec_bytes is not None:
        pattern = ref[2 * k * CHUNK:2 * (k + 1) * CHUNK].tobytes()
        at = rec_bytes.find(pattern)
        while at >= 0:
            if at % 4 == 0:
                out.append(at // 4)
            at = rec_bytes.find(pattern, at + 1)
    if exact_only:
        return out
    first = ref[2 * k * CHUNK]
    for p in range(len(rec) // 2 - CHUNK):
        if close(rec[2 * p], first) and chunk_at(rec, p, ref, k):
            out.append(p)
    return out


def openings(rec, ref, exact_only):
    starts = {}
    for k0 in range(2):   # a start counts only if one of its first 20 ms is found
        for p in candidates(rec, ref, k0, exact_only):
            start = max(p - k0 * CHUNK, 0)   # chunk 0 may have come before the recording
            if any(abs(start - s) < CHUNKS * CHUNK for s in starts):
                continue
            found, lost = follow(rec, ref, k0, p)
            if found >= NEEDED:
                starts[start] = (found, lost)
    return sorted(starts.items())


reference, _ = sounding(load(sys.argv[1]))
recording, where = sounding(load(sys.argv[2]))
what = "null_sink: " + sys.argv[3]
ref = reference[:2 * CHUNKS * CHUNK]
if len(ref) < 2 * CHUNKS * CHUNK:
    sys.exit("%s: the reference is shorter than a second" % what)
found = openings(recording, ref, True)
if len(found) < 2:
    found = openings(recording, ref, False)   # levels changed by the server: compare loosely
for start, (chunks, lost) in found:
    print("%s: the song's first second begins at %.2f s of the recording "
          "(%d of %d pieces of 10 ms found, %d frames lost by the server)"
          % (what, where[start] / RATE, chunks, CHUNKS, lost))
seconds = [where[s] / RATE for s, _ in found]
server_lost = any(lost for _, (_, lost) in found) or len(recording) < 2 * 2 * RATE
if not found:
    # Nothing to tell a silent program from a server that lost the audio: worth one more run.
    print("%s: the song's opening was not found in %.1f s of sound"
          % (what, len(recording) / 2 / RATE))
    sys.exit(3)
if len(found) < 2 or seconds[1] - seconds[0] > MAX_GAP_S:
    print("%s: after stop and start the song did not play again from its start" % what)
    sys.exit(3 if server_lost else 1)
print("%s: the song played from its start, and again from its start after stop and start" % what)
PY
}

# One run against a fresh server: the stream test, then the intro with M, M.
# Returns 0 when both passed, 1 on a failure, 3 on a failure with the server losing audio.
server_run() {
    start_server || return 3
    start_recording "$WORK/recording.raw"
    TEXTRO_REFERENCE="$WORK/reference.raw" SDL_AUDIODRIVER=pulseaudio \
        "$TESTS" --gtest_also_run_disabled_tests --gtest_filter='NullSink.*' >"$WORK/stream.log" 2>&1 ||
        { stop_recording; cat "$WORK/stream.log"; echo "null_sink: the playing test failed"; return 1; }
    stop_recording
    [ -s "$WORK/reference.raw" ] || { echo "null_sink: the playing test did not run"; return 1; }
    openings_twice "$WORK/reference.raw" "$WORK/recording.raw" "stream" || return $?

    if [ -n "$TEXTRO" ]; then
        start_recording "$WORK/intro.raw"
        SDL_AUDIODRIVER=pulseaudio run_intro "$M_M_KEYS" "$WORK/intro.log" || { stop_recording; return 1; }
        stop_recording
        openings_twice "$WORK/song.raw" "$WORK/intro.raw" "intro, M, M" || return $?
    fi
    stop_server
    return 0
}

if [ -n "$TEXTRO" ]; then
    "$XMRENDER" -o - --seconds 8 >"$WORK/song.raw" 2>/dev/null || { echo "null_sink: xmrender failed"; exit 1; }
    disk_restart_exact || exit 1
fi
server_run
result=$?
if [ "$result" -eq 3 ]; then
    echo "null_sink: the audio server lost audio, did not start, or the song was not found at all: the server run once more"
    [ -n "$PAREC" ] && kill "$PAREC" 2>/dev/null
    PAREC=
    stop_server
    server_run
    result=$?
fi
[ "$result" -eq 0 ] || exit 1
exit 0

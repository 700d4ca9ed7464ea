#!/bin/sh
# textro-capture end to end, checked with ffprobe/ffmpeg against xmrender and the intro's own
# seam screenshots.
# usage: capture_test.sh CASE CAPTURE TEXTRO XMRENDER FIXED_CLOCK
#   exact   5 s .mkv: 300 frames of 640x480 at 60 fps, 220500 stereo frames equal to xmrender,
#           frames equal to the intro's screenshots
#   keys    M, M, Enter and S from a key script: silence and restart at the right frames, the
#           picture equal to the intro's with the same keys, two captures alike
#   lossy   2 s .mp4 (enlarged) and .webm: codecs, sizes, durations, stream lengths
#   errors  bad arguments, unwritable output, missing codec, no X server: message, exit code,
#           no file left
set -u
CASE=$1
CAPTURE=$2
TEXTRO=$3
XMRENDER=$4
FIXED_CLOCK=$5
HERE=$(dirname "$0")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
SEED=1703980800  # the second the intro's tests fix their clock to, and the capture's default

fail() { echo "capture_test $CASE: $*"; exit 1; }

capture() {
    "$CAPTURE" "$@" >"$WORK/capture.log" 2>&1 || { cat "$WORK/capture.log"; fail "textro-capture $* failed"; }
}

# probe FILE STREAM ENTRIES: one value per line, in the order ffprobe gives them.
probe() {
    ffprobe -v error -select_streams "$2" -show_entries "$3" -of default=noprint_wrappers=1:nokey=1 "$1"
}

# The intro itself on a private X server with the fixed clock, saving the frames listed.
intro_shots() {  # DIR FRAMES LAST KEYS
    mkdir -p "$1"
    seam="nopace;nobox;out=$1;shots=$2;close=$3"
    [ -n "$4" ] && seam="$seam;keys=$4"
    TEXTRO_TEST="$seam" LD_PRELOAD="$FIXED_CLOCK" SDL_AUDIODRIVER=dummy \
        timeout 120 sh "$HERE/../shell/on_virtual_display.sh" "$TEXTRO" >"$1/log.txt" 2>&1 ||
        { cat "$1/log.txt"; fail "the intro failed"; }
}

# Frame N of a video equals the intro's screenshot of frame N, pixel for pixel. One decoding pass
# writes all the frames asked for.
same_frames() {  # VIDEO SHOTDIR FRAMES...
    video=$1 dir=$2
    shift 2
    select=""
    for n in "$@"; do select="$select${select:++}eq(n\\,$((n - 1)))"; done
    ffmpeg -v error -i "$video" -vf "select=$select" -vsync passthrough -f image2 -c:v rawvideo -pix_fmt rgb24 \
        "$WORK/captured-%d.rgb" || fail "cannot decode frames $*"
    i=1
    for n in "$@"; do
        ffmpeg -v error -i "$dir/$(printf 'frame-%05d.png' "$n")" -f rawvideo -pix_fmt rgb24 -y "$WORK/shot.rgb" ||
            fail "no screenshot of frame $n"
        cmp -s "$WORK/captured-$i.rgb" "$WORK/shot.rgb" || fail "frame $n differs from the intro's screenshot"
        i=$((i + 1))
    done
}

case $CASE in
exact)
    capture "$WORK/a.mkv" --seconds 5
    [ "$(probe "$WORK/a.mkv" v:0 stream=codec_name,width,height,r_frame_rate | tr '\n' ' ')" = "ffv1 640 480 60/1 " ] ||
        fail "video stream: $(probe "$WORK/a.mkv" v:0 stream=codec_name,width,height,r_frame_rate | tr '\n' ' ')"
    frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$WORK/a.mkv")
    [ "$frames" = 300 ] || fail "$frames video frames, not 300"
    [ "$(probe "$WORK/a.mkv" a:0 stream=codec_name,sample_rate,channels | tr '\n' ' ')" = "flac 44100 2 " ] ||
        fail "audio stream: $(probe "$WORK/a.mkv" a:0 stream=codec_name,sample_rate,channels | tr '\n' ' ')"
    ffmpeg -v error -i "$WORK/a.mkv" -map 0:a -f s16le "$WORK/a.raw" || fail "cannot decode the audio"
    [ "$(wc -c <"$WORK/a.raw")" -eq $((220500 * 4)) ] || fail "$(($(wc -c <"$WORK/a.raw") / 4)) audio frames, not 220500"
    "$XMRENDER" -o - --seconds 5 >"$WORK/x.raw" 2>/dev/null || fail "xmrender failed"
    cmp "$WORK/a.raw" "$WORK/x.raw" || fail "the audio differs from xmrender's"
    intro_shots "$WORK/shots" 1,2,150,299,300 300 ""
    same_frames "$WORK/a.mkv" "$WORK/shots" 1 2 150 299 300
    ;;
keys)
    # M after 30 frames: the song sounds through frame 31 and stops. M after 90 frames: frame 92
    # starts the song again from its beginning. Enter and S change the picture in between.
    KEYS="30:down:77,31:up:77,90:down:77,91:up:77,60:down:13,61:up:13,100:down:83,101:up:83"
    capture "$WORK/b.mkv" --seconds 3 --keys "$KEYS" --seed "$SEED"
    capture "$WORK/c.mkv" --seconds 3 --keys "$KEYS" --seed "$SEED"
    ffmpeg -v error -i "$WORK/b.mkv" -f framemd5 "$WORK/b.md5" && ffmpeg -v error -i "$WORK/c.mkv" -f framemd5 "$WORK/c.md5" ||
        fail "cannot decode the captures"
    cmp -s "$WORK/b.md5" "$WORK/c.md5" || fail "two captures with the same arguments differ"
    # Another seed, other stars from the first frame on.
    capture "$WORK/s.mkv" --seconds 0.05 --keys "$KEYS" --seed 42
    ffmpeg -v error -i "$WORK/s.mkv" -map 0:v -frames:v 1 -f framemd5 "$WORK/s.md5" || fail "cannot decode"
    ffmpeg -v error -i "$WORK/b.mkv" -map 0:v -frames:v 1 -f framemd5 "$WORK/b1.md5" || fail "cannot decode"
    [ "$(grep -v '^#' "$WORK/s.md5")" != "$(grep -v '^#' "$WORK/b1.md5")" ] || fail "--seed 42 gives the same stars"
    ffmpeg -v error -i "$WORK/b.mkv" -map 0:a -f s16le "$WORK/b.raw" || fail "cannot decode the audio"
    "$XMRENDER" -o - --seconds 3 >"$WORK/x.raw" 2>/dev/null || fail "xmrender failed"
    python3 - "$WORK/b.raw" "$WORK/x.raw" <<'PY' || fail "the music does not stop and restart where M was pressed"
import sys
got = open(sys.argv[1], 'rb').read()
song = open(sys.argv[2], 'rb').read()
frame = 735 * 4
want = song[:31 * frame] + bytes(60 * frame) + song[:(180 - 91) * frame]
if got != want:
    diff = next((i for i in range(min(len(got), len(want))) if got[i] != want[i]), min(len(got), len(want)))
    sys.exit("audio differs at video frame %d (%d bytes, %d expected)" % (diff // frame + 1, len(got), len(want)))
PY
    intro_shots "$WORK/shots" 61,62,102,180 180 "$KEYS"
    same_frames "$WORK/b.mkv" "$WORK/shots" 61 62 102 180
    ;;
lossy)
    capture "$WORK/d.mp4" --seconds 2 --scale 2
    capture "$WORK/e.webm" --seconds 2
    python3 - "$WORK/d.mp4" "$WORK/e.webm" <<'PY' || fail "lossy outputs"
import json, subprocess, sys
def probe(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-show_streams", "-show_format",
                          "-of", "json", path], capture_output=True, check=True, text=True).stdout
    return json.loads(out)
def decoded_seconds(path):
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-map", "0:a", "-f", "s16le", "-"],
                         capture_output=True, check=True).stdout
    rate = int(next(s for s in probe(path)["streams"] if s["codec_type"] == "audio")["sample_rate"])
    return len(raw) / 4 / rate
frame = 1 / 60
for path, codecs, size in ((sys.argv[1], ("h264", "aac"), (1280, 960)), (sys.argv[2], ("vp9", "opus"), (640, 480))):
    info = probe(path)
    video = next(s for s in info["streams"] if s["codec_type"] == "video")
    audio = next(s for s in info["streams"] if s["codec_type"] == "audio")
    if (video["codec_name"], audio["codec_name"]) != codecs or (video["width"], video["height"]) != size:
        sys.exit("%s: %s %s %dx%d" % (path, video["codec_name"], audio["codec_name"], video["width"], video["height"]))
    if int(video["nb_read_frames"]) != 120 or video["r_frame_rate"] != "60/1":
        sys.exit("%s: %s frames at %s" % (path, video["nb_read_frames"], video["r_frame_rate"]))
    if abs(float(info["format"]["duration"]) - 2.0) > frame:
        sys.exit("%s: lasts %s s" % (path, info["format"]["duration"]))
    # MP4 keeps each stream's length; in WebM the decoded sound, with the encoder's delay cut, tells it.
    video_seconds = float(video.get("duration", 120 / 60))
    audio_seconds = float(audio["duration"]) if "duration" in audio else decoded_seconds(path)
    if abs(video_seconds - audio_seconds) > frame:
        sys.exit("%s: video %.4f s, audio %.4f s" % (path, video_seconds, audio_seconds))
PY
    ;;
errors)
    cd "$WORK" || exit 1
    # expect CODE TEXT ARGS...: exit code and a message containing TEXT, and no file left behind;
    # RUN_ENV holds NAME=VALUE for the capture's environment.
    RUN_ENV=
    expect() {
        code=$1 text=$2
        shift 2
        env ${RUN_ENV:-} "$CAPTURE" "$@" >out.log 2>&1
        got=$?
        [ "$got" -eq "$code" ] || { cat out.log; fail "$* exited with $got, not $code"; }
        grep -q -- "$text" out.log || { cat out.log; fail "$*: no message \"$text\""; }
        left=$(find "$WORK" -name 'v.*' | head -n 1)
        [ -z "$left" ] || fail "$* left $left behind"
    }
    expect 2 "no output file"
    expect 2 "must end in .mp4, .webm or .mkv" v.avi
    expect 2 "one output file only" v.mkv w.mkv
    expect 2 "--scale takes 1, 2 or 3" v.mkv --scale 4
    expect 2 "--seconds takes" v.mkv --seconds 0
    expect 2 "--seconds takes" v.mkv --seconds 2x
    expect 2 "--seed takes" v.mkv --seed -1
    expect 2 "needs a value" v.mkv --seconds
    expect 2 "unknown option --speed" v.mkv --speed 2
    expect 2 "--keys takes" v.mkv --keys "5:down"
    expect 2 "--keys takes" v.mkv --keys "5:down:32;close=1"
    expect 1 "cannot write" "$WORK/missing/v.mkv" --seconds 0.1
    mkdir locked && chmod 555 locked
    if [ "$(id -u)" -ne 0 ]; then expect 1 "cannot write" locked/v.mkv --seconds 0.1; fi
    RUN_ENV=TEXTRO_FAIL=avcodec_find_encoder_by_name@2
    expect 1 "no encoder \"flac\"" v.mkv --seconds 0.1
    RUN_ENV=TEXTRO_FAIL=avcodec_find_encoder_by_name
    expect 1 "no encoder \"libx264\"" v.mp4 --seconds 0.1
    # The file is already open when the X server turns out to be missing: it must go again.
    RUN_ENV=PATH=/nonexistent
    expect 1 "cannot run Xvfb" v.webm --seconds 0.1
    ;;
*)
    fail "unknown case"
    ;;
esac
echo "capture_test $CASE: passed"

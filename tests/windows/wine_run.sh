#!/bin/bash
# Runs the Windows build under wine on a virtual X server with a PulseAudio null sink:
#   - xmrender.exe renders the built-in song and the corpus modules to the same bytes as the
#     Linux xmrender;
#   - the C runtime's rand against the star generator, vertical sync on a WGL context;
#   - textro.exe with sound: Space, S, Enter, M, M and Esc through xdotool, screenshots against
#     the Linux golden frames, the null sink recorded (song heard, silent after M, back after M),
#     exit code 27 (the wParam of the last message taken: the WM_CHAR of Esc);
#   - textro.exe with no audio server: the device does not open, the intro runs silently and
#     still answers its keys and exits the same way;
#   - textro.exe closed with Alt+F4: exit code 0.
# Prints PASS/FAIL lines; exit code 0 only when everything passed. Run as root on a fresh machine
# it installs what it needs first; after that the run is bounded to WINE_RUN_LIMIT seconds (300).
#
# Environment: WIN_BUILD_DIR (build-win), LINUX_XMRENDER (a Linux xmrender; built when unset),
# WINE_RUN_PREFIX (a wine prefix to reuse; a fresh one otherwise), WINE_RUN_GOLDEN (folder of the
# golden frames, tests/render/golden), WINE_RUN_KEEP=1 keeps the work folder with the screenshots
# and the recording.
set -u
cd "$(dirname "$0")/../.." || exit 1
ROOT="$(pwd)"
BUILD="${WIN_BUILD_DIR:-build-win}"
LIMIT="${WINE_RUN_LIMIT:-300}"

# ---- set-up that may take long on a fresh machine: packages and the builds --------------------
if [ -z "${WINE_RUN_BOUNDED:-}" ]; then
  . tools/packages.sh
  # shellcheck disable=SC2086
  install_missing $INTRO_PACKAGES libsndfile1-dev wine wine64 xdotool x11-utils x11-apps imagemagick \
    pulseaudio pulseaudio-utils g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 || exit 1
  # Incremental builds: both sides are compared as the sources stand now.
  WIN_BUILD_DIR="$BUILD" tools/windows_build.sh || { echo "FAIL: Windows build"; exit 1; }
  if [ -z "${LINUX_XMRENDER:-}" ]; then
    cmake -S . -B build-win-host -DTEXTRO_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null &&
      cmake --build build-win-host --target xmrender -j "$(nproc)" >/dev/null ||
      { echo "FAIL: Linux xmrender build"; exit 1; }
    export LINUX_XMRENDER="$ROOT/build-win-host/xmrender"
  fi
  export WINE_RUN_BOUNDED=1
  exec timeout -k 15 "$LIMIT" "$ROOT/tests/windows/wine_run.sh" "$@"
fi

WORK="$(mktemp -d /tmp/textro-wine.XXXXXX)"
CONVERT=/usr/bin/convert
GOLDEN="${WINE_RUN_GOLDEN:-$ROOT/tests/render/golden}"
failures=0
started_pids=""

pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
info() { echo "      $*"; }
now() { date +%s.%N; }
# Seconds from $1 to $2 (both from now()).
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }
# True when the number $1 compares to $3 with operator $2 (<, >, <=, >=).
holds() { awk -v a="$1" -v b="$3" -v op="$2" 'BEGIN {
  r = (op == "<") ? a < b : (op == ">") ? a > b : (op == "<=") ? a <= b : a >= b; exit !r }'; }

export XDG_RUNTIME_DIR="$WORK/xdg"
mkdir -p "$XDG_RUNTIME_DIR" "$WORK/checks" "$WORK/shots"
chmod 700 "$XDG_RUNTIME_DIR"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX="${WINE_RUN_PREFIX:-$WORK/prefix}"
export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
# No client may start a sound server of its own: the run without one must stay without one.
echo "autospawn = no" >"$WORK/client.conf"
export PULSE_CLIENTCONFIG="$WORK/client.conf"

cleanup() {
  [ -n "${WINE_PID:-}" ] && kill "$WINE_PID" 2>/dev/null
  WINEPREFIX="$WINEPREFIX" timeout 10 wineserver -k 2>/dev/null
  [ -n "${PAREC_PID:-}" ] && kill "$PAREC_PID" 2>/dev/null
  stop_pulse
  for pid in $started_pids; do kill "$pid" 2>/dev/null; done
  if [ "${WINE_RUN_KEEP:-0}" = 1 ]; then echo "Kept: $WORK"; else rm -rf "$WORK"; fi
}
trap cleanup EXIT
trap 'echo "FAIL: stopped (time limit of ${LIMIT} s or a signal)"; exit 1' INT TERM

start_pulse() {
  timeout 20 pulseaudio -D --exit-idle-time=-1 -n --load=module-native-protocol-unix \
    --load="module-null-sink sink_name=nullsink rate=44100" >"$WORK/pulse.log" 2>&1 || return 1
  for _ in $(seq 50); do timeout 5 pactl info >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}
stop_pulse() { timeout 10 pulseaudio -k >/dev/null 2>&1; }

# ---- the checking tools (Linux) and the Windows check programs ----------------------------------
g++ -std=c++17 -O2 -o "$WORK/checks/image_check" tests/windows/image_check.cpp &&
  g++ -std=c++17 -O2 -o "$WORK/checks/pcm_level" tests/windows/pcm_level.cpp || { fail "host check tools build"; exit 1; }
winflags="-std=c++17 -O2 -ffp-contract=off -I. -static -static-libgcc -static-libstdc++"
# shellcheck disable=SC2086
x86_64-w64-mingw32-g++ $winflags tests/windows/rand_check.cpp render/star_random.cpp -o "$WORK/checks/rand_check.exe" &&
  x86_64-w64-mingw32-g++ $winflags tests/windows/waveout_probe.cpp -lwinmm -o "$WORK/checks/waveout_probe.exe" &&
  x86_64-w64-mingw32-g++ $winflags tests/windows/vsync_check.cpp platform/windows/pacing.cpp \
    platform/windows/wgl_extensions.cpp -lopengl32 -lgdi32 -luser32 -o "$WORK/checks/vsync_check.exe" ||
  { fail "Windows check programs build"; exit 1; }
IMAGE_CHECK="$WORK/checks/image_check"
PCM_LEVEL="$WORK/checks/pcm_level"

# ---- virtual X server and wine prefix ----------------------------------------------------------
exec 3>"$WORK/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
started_pids="$started_pids $!"
exec 3>&-
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
if [ ! -s "$WORK/display" ]; then fail "Xvfb did not start"; exit 1; fi
DISPLAY=":$(head -n1 "$WORK/display")"
export DISPLAY
info "virtual X server on $DISPLAY"

t="$(now)"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  timeout 120 wineboot -i >"$WORK/wineboot.log" 2>&1
  timeout 60 wineserver -w
fi
if [ -f "$WINEPREFIX/system.reg" ]; then pass "wine prefix ready ($(elapsed "$t" "$(now)") s)"; else fail "wineboot"; exit 1; fi

# Runs a Windows program with a time limit; output to $WORK/<name>.out, exit code returned.
wine_exec() {
  local seconds="$1" name="$2"
  shift 2
  timeout -k 5 "$seconds" wine "$@" >"$WORK/$name.out" 2>"$WORK/$name.err" </dev/null
}

# ---- xmrender.exe against the Linux xmrender ----------------------------------------------------
# The whole song (until it returns to its restart position), and a few seconds as raw PCM.
(cd "$WORK" && wine_exec 120 xmrender_win "$ROOT/$BUILD/xmrender.exe" -o song-win.wav)
win_rc=$?
(cd "$WORK" && timeout 60 "$LINUX_XMRENDER" -o song-linux.wav >/dev/null 2>&1)
if [ "$win_rc" -eq 0 ] && [ -s "$WORK/song-linux.wav" ] && cmp -s "$WORK/song-win.wav" "$WORK/song-linux.wav"; then
  pass "xmrender.exe renders the built-in song to the same $(stat -c %s "$WORK/song-linux.wav") bytes as the Linux xmrender"
else
  fail "xmrender.exe output differs from the Linux xmrender (exit code $win_rc; $(cmp "$WORK/song-win.wav" "$WORK/song-linux.wav" 2>&1 | head -n1))"
fi
(cd "$WORK" && wine_exec 60 xmrender_raw "$ROOT/$BUILD/xmrender.exe" -o - --seconds 2)
timeout 60 "$LINUX_XMRENDER" -o - --seconds 2 >"$WORK/raw-linux.pcm" 2>/dev/null
if cmp -s "$WORK/xmrender_raw.out" "$WORK/raw-linux.pcm"; then
  pass "xmrender.exe -o - writes the same raw PCM to standard output"
else
  fail "xmrender.exe raw PCM on standard output differs ($(stat -c %s "$WORK/xmrender_raw.out") against $(stat -c %s "$WORK/raw-linux.pcm") bytes)"
fi

# Every module of the test corpus: the loader, the player's effects and the mixer, 30 s each.
corpus_same=0
corpus_diff=""
for module in tests/corpus/*/*.xm; do
  name="$(basename "$module" .xm)"
  timeout 60 "$LINUX_XMRENDER" "$ROOT/$module" -o "$WORK/corpus-linux.wav" --seconds 30 >/dev/null 2>&1
  linux_rc=$?
  (cd "$WORK" && wine_exec 60 corpus "$ROOT/$BUILD/xmrender.exe" "$ROOT/$module" -o corpus-win.wav --seconds 30)
  win_rc=$?
  if [ "$linux_rc" -eq "$win_rc" ] && cmp -s "$WORK/corpus-linux.wav" "$WORK/corpus-win.wav"; then
    corpus_same=$((corpus_same + 1))
  else
    corpus_diff="$corpus_diff $name"
  fi
  rm -f "$WORK/corpus-linux.wav" "$WORK/corpus-win.wav"
done
if [ -z "$corpus_diff" ] && [ "$corpus_same" -gt 0 ]; then
  pass "xmrender.exe renders all $corpus_same corpus modules to the same bytes as the Linux xmrender"
else
  fail "xmrender.exe differs from the Linux xmrender on:${corpus_diff:- (no corpus modules found)}"
fi

# ---- the C runtime's rand, vertical sync -------------------------------------------------------
if wine_exec 60 rand_check "$WORK/checks/rand_check.exe"; then
  pass "msvcrt rand: $(cat "$WORK/rand_check.out")"
else
  fail "msvcrt rand: $(cat "$WORK/rand_check.out")"
fi
wine_exec 60 vsync_check "$WORK/checks/vsync_check.exe"
vsync_rc=$?
sed 's/^/      /' "$WORK/vsync_check.out"
[ "$vsync_rc" -eq 0 ] && pass "vertical sync check" || fail "vertical sync check (exit code $vsync_rc)"

# ---- textro.exe --------------------------------------------------------------------------------
WID=""
CLIENT_W=0
CLIENT_H=0

start_textro() {
  local name="$1"
  START_TIME="$(now)"
  (timeout -k 5 120 wine "$ROOT/$BUILD/textro.exe" >"$WORK/$name.out" 2>"$WORK/$name.err" </dev/null
   echo $? >"$WORK/$name.rc") &
  WINE_PID=$!
  WID="$(timeout 60 xdotool search --sync --onlyvisible --name "Textro" 2>/dev/null | head -n1)"
  if [ -z "$WID" ]; then
    fail "$name: no window named \"...Textro...\" within 60 s"
    return 1
  fi
  local geometry
  geometry="$(xwininfo -id "$WID" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')"
  CLIENT_W="${geometry% *}"
  CLIENT_H="${geometry#* }"
  info "$name: window $WID \"$(xdotool getwindowname "$WID")\", client ${CLIENT_W}x${CLIENT_H}, after $(elapsed "$START_TIME" "$(now)") s"
  xdotool windowfocus --sync "$WID" 2>/dev/null
  return 0
}

# Waits for the program to end (at most $2 s) and prints its exit code, or "none".
wait_exit() {
  local name="$1" seconds="$2"
  for _ in $(seq $((seconds * 10))); do
    [ -s "$WORK/$name.rc" ] && break
    sleep 0.1
  done
  if [ -s "$WORK/$name.rc" ]; then cat "$WORK/$name.rc"; else echo none; fi
  wait "$WINE_PID" 2>/dev/null
  WINE_PID=""
}

# A key held for 0.3 s, long enough to be seen by a frame on a loaded machine. The events are sent
# to the window (XSendEvent), so the X server adds no key repeat. press alt F4 holds Alt around F4.
press() {
  local key
  for key in "$@"; do xdotool keydown --window "$WID" "$key" 2>/dev/null; done
  sleep 0.3
  for key in $(echo "$@" | tr ' ' '\n' | tac); do xdotool keyup --window "$WID" "$key" 2>/dev/null; done
}

# Screenshot of the window as $WORK/shots/$1.png, and $1.rgb: the part of the picture that shows,
# at 640x480. The intro sets its viewport to 640x480 at the client's lower left corner, so the
# client shows the golden frame's lower left ${CLIENT_W}x${CLIENT_H}.
shot() {
  local png="$WORK/shots/$1.png"
  timeout 20 xwd -silent -id "$WID" | timeout 20 "$CONVERT" xwd:- "$png" 2>/dev/null || return 1
  local w=$((CLIENT_W < 640 ? CLIENT_W : 640)) h=$((CLIENT_H < 480 ? CLIENT_H : 480))
  "$CONVERT" "$png" -crop "${w}x${h}+0+$((CLIENT_H - h))" +repage -resize '640x480!' -depth 8 "rgb:$WORK/shots/$1.rgb"
}

# The golden frame $1 cut to the same part, as $WORK/shots/golden-$1.rgb; false when missing.
golden() {
  local w=$((CLIENT_W < 640 ? CLIENT_W : 640)) h=$((CLIENT_H < 480 ? CLIENT_H : 480))
  [ -f "$GOLDEN/$1.png" ] || return 1
  "$CONVERT" "$GOLDEN/$1.png" -crop "${w}x${h}+0+$((480 - h))" +repage -resize '640x480!' -depth 8 \
    "rgb:$WORK/shots/golden-$1.rgb"
}

# Takes screenshots as $1 until one shows the scene of golden frame $2 (distance at most
# SCENE_LIMIT), at most for $3 seconds: the frame rate under wine is unknown, so a page is given
# time to grow. Then the backdrop's top band must be red and the middle of the page lit.
check_scene() {
  local name="$1" gold="$2" seconds="$3" d="" layout
  if ! golden "$gold"; then
    fail "$name: golden frame $GOLDEN/$gold.png is missing"
    return 1
  fi
  local t0 end
  t0="$(now)"
  end=$(( $(date +%s) + seconds ))
  while [ "$(date +%s)" -lt "$end" ]; do
    shot "$name" || { fail "$name: no screenshot"; return 1; }
    d="$("$IMAGE_CHECK" distance "$WORK/shots/$name.rgb" "$WORK/shots/golden-$gold.rgb")"
    holds "$d" "<=" "$SCENE_LIMIT" && break
    sleep 0.5
  done
  layout="$("$IMAGE_CHECK" layout "$WORK/shots/$name.rgb")"
  info "$name: distance to golden $gold $d after $(elapsed "$t0" "$(now)") s; $layout"
  if ! holds "$d" "<=" "$SCENE_LIMIT"; then
    fail "$name: differs from golden frame $gold (distance $d, limit $SCENE_LIMIT, waited $seconds s)"
    return 1
  fi
  if ! echo "$layout" | awk -F'[=, ]' '{ exit !($2 > 2 * ($3 + 10) && $6 > 60 && $8 > 60) }'; then
    fail "$name: no red backdrop band or no lit page ($layout)"
    return 1
  fi
  pass "$name: the scene of golden frame $gold (distance $d)"
}

stars() { "$IMAGE_CHECK" stars "$WORK/shots/$1.rgb"; }
distance() { "$IMAGE_CHECK" distance "$WORK/shots/$1.rgb" "$WORK/shots/$2.rgb"; }

# Mean over 16x12 cells of the largest channel difference of their mean colours (0..255). The
# same page at rest measures about 1 (stars and the curling corner differ), the same page in the
# other language about 1.3 without stars (the thin page text moves little light), the next page
# about 11, a growing or falling page 40 and more.
SCENE_LIMIT=2.5

# ---- run 1: with the null sink -----------------------------------------------------------------
if start_pulse; then pass "PulseAudio with a null sink"; else fail "PulseAudio did not start: $(tail -n2 "$WORK/pulse.log")"; fi
if wine_exec 60 probe_sound "$WORK/checks/waveout_probe.exe"; then
  pass "wave-out opens with the null sink: $(cat "$WORK/probe_sound.out")"
else
  fail "wave-out does not open with the null sink: $(cat "$WORK/probe_sound.out")"
fi

timeout -k 5 150 parec -d nullsink.monitor --raw --format=s16le --rate=44100 --channels=2 >"$WORK/sink.raw" 2>"$WORK/parec.err" &
PAREC_PID=$!
sleep 0.5

if start_textro sound; then
  check_scene page0 at_rest 40
  n0="$(stars page0)"
  holds "$n0" ">" 40 && pass "stars drawn ($n0 star pixels)" || fail "no stars seen ($n0 star pixels)"

  press space
  sleep 1
  check_scene page1 next_page 40
  d="$(distance page0 page1)"
  holds "$d" ">" 2 && pass "Space turned the page (distance $d to page 0)" || fail "Space: page unchanged (distance $d)"

  press s
  sleep 1
  shot page1-nostars
  n1="$(stars page1)"
  n2="$(stars page1-nostars)"
  if holds "$n2" "<" 10 && holds "$n1" ">" 40; then
    pass "S hid the stars ($n1 star pixels before, $n2 after)"
  else
    fail "S: $n1 star pixels before, $n2 after"
  fi

  # Without the stars only the text and the curling corner change between two shots: about 1.3
  # for the other language, under 0.3 for two shots of one page.
  press Return
  sleep 1
  shot page1-english
  sleep 0.5
  shot page1-english-again
  d="$(distance page1-nostars page1-english)"
  same="$(distance page1-english page1-english-again)"
  if holds "$d" ">" 0.9 && holds "$same" "<" 0.6; then
    pass "Enter switched the language (distance $d; two shots of one page: $same)"
  else
    fail "Enter: distance $d between the languages, $same between two shots of one page"
  fi

  sleep 2
  M1="$(now)"
  press m
  sleep 4
  M2="$(now)"
  press m
  sleep 6
  shot before-esc
  press Escape
  rc="$(wait_exit sound 20)"
  [ "$rc" = 27 ] && pass "exit code after Esc is 27 (the WM_CHAR of Esc)" || fail "exit code after Esc is $rc, expected 27"
  kill "$PAREC_PID" 2>/dev/null
  wait "$PAREC_PID" 2>/dev/null
  PAREC_PID=""

  # The recording starts when the sink first carries sound, so it is read by its runs of sound
  # and silence, not by the clock: the song, a silence from the first M until the song is back
  # (the second M, then the ring is rendered and the device starts), the song again.
  gap="$(elapsed "$M1" "$M2")"
  "$PCM_LEVEL" "$WORK/sink.raw" >"$WORK/sink.runs"
  info "recorded $(awk -v b="$(stat -c %s "$WORK/sink.raw")" 'BEGIN { printf "%.1f", b / 176400 }') s; M pressed $gap s apart; runs (from, to, RMS):"
  sed 's/^/        /' "$WORK/sink.runs"
  # Silences shorter than 1.5 s inside the song are dropouts of a loaded machine, not the M gap.
  verdict="$(awk -v gap="$gap" '
    { kind[NR] = $1; len[NR] = $3 - $2; rms[NR] = $4; n = NR }
    function long_silence(k) { return kind[k] == "silence" && len[k] >= 1.5 }
    END {
      before = 0; energy_before = 0; drops = 0
      for (i = 1; i <= n && !(long_silence(i) && before > 0); i++) {
        if (kind[i] == "sound") { before += len[i]; energy_before += rms[i] * rms[i] * len[i] }
        else if (before > 0) drops++
      }
      silence = i <= n ? len[i] : 0
      after = 0; energy_after = 0
      for (j = i + 1; j <= n && !long_silence(j); j++) {
        if (kind[j] == "sound") { after += len[j]; energy_after += rms[j] * rms[j] * len[j] }
        else drops++
      }
      rms_before = before > 0 ? sqrt(energy_before / before) : 0
      rms_after = after > 0 ? sqrt(energy_after / after) : 0
      heard = (before >= 5 && rms_before > 200)
      stopped = (silence >= gap - 0.5 && silence <= gap + 3)
      again = (after >= 2 && rms_after > 200)
      printf "%d %d %d %.2f %.1f %.2f %.2f %.1f %d\n", heard, stopped, again, before, rms_before, silence,
        after, rms_after, drops
    }' "$WORK/sink.runs")"
  set -- $verdict
  [ "$1" = 1 ] && pass "the song is heard on the null sink ($4 s, RMS $5)" ||
    fail "the song is not heard before M ($4 s of sound, RMS $5)"
  [ "$2" = 1 ] && pass "M stopped the music: $6 s of silence for M, M $gap s apart" ||
    fail "M: expected a silence of $gap to $gap + 3 s, found $6 s"
  [ "$3" = 1 ] && pass "the next M started the song again ($7 s, RMS $8)" ||
    fail "the song did not come back after the second M ($7 s of sound, RMS $8)"
  [ "$9" = 0 ] || info "$9 short dropout(s) in the recording (a loaded machine)"
fi
stop_pulse

# ---- run 2: no audio server ----------------------------------------------------------------------
if wine_exec 60 probe_nosound "$WORK/checks/waveout_probe.exe"; then
  fail "wave-out still opens without an audio server: $(cat "$WORK/probe_nosound.out")"
else
  pass "without an audio server wave-out does not open: $(cat "$WORK/probe_nosound.out")"
fi
if start_textro silent; then
  check_scene silent-page0 at_rest 40
  press m
  sleep 1
  press m
  sleep 1
  press s
  sleep 1
  shot silent-nostars
  n="$(stars silent-nostars)"
  holds "$n" "<" 10 && pass "silent run: keys still work after M, M (S hid the stars)" || fail "silent run: S after M, M had no effect ($n star pixels)"
  press Escape
  rc="$(wait_exit silent 20)"
  [ "$rc" = 27 ] && pass "silent run: exit code after Esc is 27" || fail "silent run: exit code $rc, expected 27"
  if grep -q "Error loading song" "$WORK/silent.out"; then fail "silent run printed: $(cat "$WORK/silent.out")"; fi
fi

# ---- run 3: closing the window -------------------------------------------------------------------
# Alt+F4 is not recorded as a key: DefWindowProc turns it into WM_CLOSE, which posts WM_QUIT (0).
if start_textro close; then
  sleep 2
  press alt F4
  rc="$(wait_exit close 20)"
  [ "$rc" = 0 ] && pass "Alt+F4 closes the window: exit code 0 (the wParam of WM_QUIT)" ||
    fail "Alt+F4: exit code $rc, expected 0"
fi

if [ "$failures" -eq 0 ]; then
  echo "wine run: all checks passed"
  exit 0
fi
echo "wine run: $failures check(s) failed"
exit 1

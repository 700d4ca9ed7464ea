#!/bin/sh
# xmrender end to end: exact lengths, WAV and raw output agree, clear failures write nothing.
# usage: xmrender_test.sh XMRENDER MODULE
set -u
XMRENDER=$1
MODULE=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Data bytes of a 16-bit stereo WAV written by libsndfile (44-byte header).
wav_data() { tail -c +45 "$1"; }

"$XMRENDER" "$MODULE" -o "$WORK/two.wav" --seconds 2 2>"$WORK/err" || fail "render of 2 s failed: $(cat "$WORK/err")"
size=$(wav_data "$WORK/two.wav" | wc -c)
[ "$size" -eq $((44100 * 2 * 4)) ] || fail "2 s gave $size data bytes, not $((44100 * 2 * 4))"
grep -q 'realtime' "$WORK/err" || fail "no realtime factor reported"

"$XMRENDER" "$MODULE" -o - --seconds 2 >"$WORK/two.raw" 2>/dev/null || fail "raw render failed"
wav_data "$WORK/two.wav" | cmp -s - "$WORK/two.raw" || fail "raw output differs from the WAV data"

# A shorter render is the start of a longer one: block rendering does not depend on the length.
"$XMRENDER" "$MODULE" -o - --seconds 0.5 >"$WORK/half.raw" 2>/dev/null || fail "0.5 s render failed"
[ "$(wc -c <"$WORK/half.raw")" -eq $((22050 * 4)) ] || fail "0.5 s has the wrong length"
head -c $((22050 * 4)) "$WORK/two.raw" | cmp -s - "$WORK/half.raw" || fail "0.5 s is not the start of 2 s"

# Without --seconds the render stops where the song goes back, well before 10 minutes, and
# is the start of any longer render.
"$XMRENDER" "$MODULE" -o - >"$WORK/whole.raw" 2>"$WORK/err" || fail "default-length render failed"
whole=$(wc -c <"$WORK/whole.raw")
[ "$whole" -gt 0 ] && [ "$whole" -lt $((44100 * 4 * 600)) ] || fail "default length of $whole bytes"
grep -q 'did not return' "$WORK/err" && fail "the song's end was not found"
seconds=$((whole / 4 / 44100 + 2))
"$XMRENDER" "$MODULE" -o - --seconds "$seconds" >"$WORK/longer.raw" 2>/dev/null || fail "longer render failed"
head -c "$whole" "$WORK/longer.raw" | cmp -s - "$WORK/whole.raw" || fail "default render is not the start of a longer one"

"$XMRENDER" --info "$MODULE" >"$WORK/info" 2>&1 || fail "--info failed"
grep -q 'channels' "$WORK/info" || fail "--info printed no summary"
grep -q '^title: Dream Candy$' "$WORK/info" || fail "--info printed no title: $(head -3 "$WORK/info")"
grep -q '^tracker: MilkyTracker' "$WORK/info" || fail "--info printed no tracker name"
grep -q '^  instrument 8: Tasty!' "$WORK/info" || fail "--info printed no instrument names"
# The length is found without mixing, and is exactly what the render without --seconds wrote.
grep -q "^length: .* ($((whole / 4)) frames)\$" "$WORK/info" ||
  fail "--info length is not the $((whole / 4)) frames rendered: $(grep '^length' "$WORK/info")"
"$XMRENDER" --info --json "$MODULE" >"$WORK/info.json" 2>&1 || fail "--info --json failed"
grep -q "\"frames\": $((whole / 4))," "$WORK/info.json" || fail "--json has not the rendered length"
grep -q '"title": "Dream Candy"' "$WORK/info.json" || fail "--json has no title"
if command -v python3 >/dev/null; then
  python3 -m json.tool "$WORK/info.json" >/dev/null 2>&1 || fail "--json output is not valid JSON"
fi

# A module from a pipe or standard input is read whole first and renders the same bytes.
cat "$MODULE" | "$XMRENDER" - -o - --seconds 2 2>/dev/null | cmp -s - "$WORK/two.raw" || fail "- from a pipe differs"
"$XMRENDER" /dev/stdin -o - --seconds 2 <"$MODULE" 2>/dev/null | cmp -s - "$WORK/two.raw" || fail "/dev/stdin differs"
mkfifo "$WORK/fifo.xm"
cat "$MODULE" >"$WORK/fifo.xm" &
"$XMRENDER" "$WORK/fifo.xm" -o - --seconds 2 2>/dev/null | cmp -s - "$WORK/two.raw" || fail "a named pipe differs"
wait
if head -c $((65 * 1024 * 1024)) /dev/zero | "$XMRENDER" - -o "$WORK/out.wav" 2>"$WORK/err"; then
  fail "an oversized pipe was accepted"
fi
grep -q 'more than 64 MiB' "$WORK/err" || fail "oversized pipe message: $(cat "$WORK/err")"

# Formats by extension, through libsndfile's own encoders.
for ext in flac ogg opus; do
  "$XMRENDER" "$MODULE" -o "$WORK/two.$ext" --seconds 2 2>"$WORK/err" || fail ".$ext render failed: $(cat "$WORK/err")"
done
[ "$(head -c 4 "$WORK/two.flac")" = "fLaC" ] || fail ".flac is not FLAC"
head -c 200 "$WORK/two.ogg" | grep -q 'vorbis' || fail ".ogg is not Ogg Vorbis"
head -c 200 "$WORK/two.opus" | grep -q 'OpusHead' || fail ".opus is not Ogg Opus"
[ "$(head -c 4 "$WORK/two.wav")" = "RIFF" ] || fail "a short WAV is not plain RIFF"

# An existing file is overwritten in place: the same inode, and the bytes a render into a fresh
# path gives, whether the old file was longer (no stale tail may stay) or shorter. Ogg streams
# get a random serial number, so there only the length can be compared.
same_render() {
  case $1 in
    *.ogg) [ "$(wc -c <"$1")" -eq "$(wc -c <"$2")" ] ;;
    *) cmp -s "$1" "$2" ;;
  esac
}
for ext in wav flac ogg; do
  for old in longer shorter; do
    target="$WORK/over-$old.$ext"
    if [ "$old" = longer ]; then head -c 1048576 /dev/zero | tr '\000' '\252' >"$target"; else printf 'old' >"$target"; fi
    inode=$(stat -c %i "$target")
    "$XMRENDER" "$MODULE" -o "$target" --seconds 2 2>"$WORK/err" || fail "over a $old .$ext: $(cat "$WORK/err")"
    same_render "$target" "$WORK/two.$ext" || fail "over a $old .$ext file: not the bytes of a fresh render"
    [ "$(stat -c %i "$target")" = "$inode" ] || fail "over a $old .$ext file: a new file, not written in place"
  done
done

# A render killed midway (by the size limit's signal) shows the old file was not cut first: past
# what was written, its bytes are still there. Only a finished render cuts the file.
for ext in wav flac; do
  target="$WORK/killed.$ext"
  head -c 1048576 /dev/zero | tr '\000' '\252' >"$target"
  ( (ulimit -c 0; ulimit -f 200; exec "$XMRENDER" "$MODULE" -o "$target" --seconds 10); true ) 2>/dev/null
  [ "$(wc -c <"$target")" -eq 1048576 ] && [ "$(tail -c 1 "$target" | od -An -tx1 | tr -d ' ')" = aa ] ||
    fail "a .$ext render killed midway left $(wc -c <"$target") bytes: the old file was cut before writing"
done

# A write that fails midway (here at the file size limit) gives the system's reason and leaves
# no file, a new one or one that was being overwritten.
for old in none longer; do
  for ext in wav flac; do
    target="$WORK/limited-$old.$ext"
    [ "$old" = longer ] && head -c 1048576 /dev/zero >"$target"
    if (trap '' XFSZ; ulimit -f 200; exec "$XMRENDER" "$MODULE" -o "$target" --seconds 10) 2>"$WORK/err"; then
      fail "over the size limit ($old, .$ext): exit code 0"
    fi
    grep -qF "writing $target failed: File too large" "$WORK/err" || fail "size limit ($old, .$ext): $(cat "$WORK/err")"
    [ ! -e "$target" ] || fail "size limit ($old, .$ext): the partial file stayed"
  done
done

# Devices and pipes are written as they come, and never cut or removed, not even after a failure.
"$XMRENDER" "$MODULE" -o /dev/null --seconds 2 2>"$WORK/err" || fail "-o /dev/null: $(cat "$WORK/err")"
[ -c /dev/null ] || fail "/dev/null is no longer a device"
mkfifo "$WORK/pipe.flac"
cat "$WORK/pipe.flac" >"$WORK/from-pipe.flac" &
"$XMRENDER" "$MODULE" -o "$WORK/pipe.flac" --seconds 2 2>"$WORK/err" || fail "-o a pipe: $(cat "$WORK/err")"
wait
[ "$(head -c 4 "$WORK/from-pipe.flac")" = "fLaC" ] && [ "$(wc -c <"$WORK/from-pipe.flac")" -gt 100000 ] ||
  fail "a pipe got $(wc -c <"$WORK/from-pipe.flac") bytes, not the FLAC stream"
(trap '' PIPE; exec "$XMRENDER" "$MODULE" -o "$WORK/pipe.flac" --seconds 10 2>"$WORK/err") &
writer=$!
head -c 1000 "$WORK/pipe.flac" >/dev/null
if wait "$writer"; then fail "a pipe closed early: exit code 0"; fi
grep -qF "Broken pipe" "$WORK/err" || fail "a pipe closed early: $(cat "$WORK/err")"
[ -p "$WORK/pipe.flac" ] || fail "a failed render removed the pipe it wrote to"

# The WAV header is chosen from the length: 24347 s still fit the 32-bit sizes, 24348 s do not
# and start as RF64. Each render is stopped once its header is out.
header_of_long_render() {
  rm -f "$WORK/long.wav"
  "$XMRENDER" "$MODULE" -o "$WORK/long.wav" --seconds "$1" 2>/dev/null &
  long_pid=$!
  for _ in $(seq 1 100); do
    [ "$(stat -c %s "$WORK/long.wav" 2>/dev/null || echo 0)" -ge 100000 ] && break
    sleep 0.1
  done
  head -c 4 "$WORK/long.wav"
  kill "$long_pid" 2>/dev/null
  wait "$long_pid" 2>/dev/null
  rm -f "$WORK/long.wav"
}
[ "$(header_of_long_render 24347)" = "RIFF" ] || fail "24347 s do not start as plain RIFF"
[ "$(header_of_long_render 24348)" = "RF64" ] || fail "24348 s (past 4 GiB) do not start as RF64"

# Batch: each module into the directory under its own name; one failure fails the run.
mkdir "$WORK/batch"
cp "$MODULE" "$WORK/first.xm"
cp "$MODULE" "$WORK/second.xm"
printf 'not a module' >"$WORK/broken.xm"
"$XMRENDER" "$WORK/first.xm" "$WORK/second.xm" -o "$WORK/batch/" --format flac --seconds 1 -j 2 2>"$WORK/err" ||
  fail "batch failed: $(cat "$WORK/err")"
[ -s "$WORK/batch/first.flac" ] && [ -s "$WORK/batch/second.flac" ] || fail "batch outputs missing: $(ls "$WORK/batch")"
[ "$(grep -c '^\[[12]/2\] done' "$WORK/err")" -eq 2 ] || fail "batch progress lines: $(cat "$WORK/err")"
if "$XMRENDER" "$WORK/first.xm" "$WORK/broken.xm" -o "$WORK/batch" --seconds 1 2>"$WORK/err"; then
  fail "a batch with a broken module exited 0"
fi
grep -q 'FAILED .*broken.xm' "$WORK/err" || fail "batch failure not reported: $(cat "$WORK/err")"
grep -q 'broken.xm: not an XM module' "$WORK/err" || fail "batch failure without its reason"
[ -s "$WORK/batch/first.wav" ] && [ ! -e "$WORK/batch/broken.wav" ] || fail "batch: wrong files $(ls "$WORK/batch")"

# Failures: non-zero exit, a message, and no output file.
expect_refusal() {
    what=$1
    shift
    rm -f "$WORK/out.wav"
    if "$XMRENDER" "$@" 2>"$WORK/err"; then fail "$what: exit code 0"; fi
    [ -s "$WORK/err" ] || fail "$what: no message"
    [ ! -e "$WORK/out.wav" ] || fail "$what: an output file was written"
}
printf 'not a module at all, just some text that is long enough' >"$WORK/text.xm"
head -c 100 "$MODULE" >"$WORK/cut.xm"
mkdir "$WORK/dir.xm"
expect_refusal "missing module" "$WORK/missing.xm" -o "$WORK/out.wav"
expect_refusal "text file" "$WORK/text.xm" -o "$WORK/out.wav"
expect_refusal "cut-off module" "$WORK/cut.xm" -o "$WORK/out.wav"
expect_refusal "directory" "$WORK/dir.xm" -o "$WORK/out.wav"
expect_refusal "no output" "$MODULE"
expect_refusal "bad seconds" "$MODULE" -o "$WORK/out.wav" --seconds -3
expect_refusal "two modules" "$MODULE" "$MODULE" -o "$WORK/out.wav"
expect_refusal "unwritable output" "$MODULE" -o "$WORK/no/such/dir/out.wav"
expect_refusal "unknown format" "$MODULE" "$MODULE" -o "$WORK/batch" --format mp3

# Refusals say why, with the system's reason where there is one.
expect_reason() {
  want=$1
  shift
  "$XMRENDER" "$@" 2>"$WORK/err" >/dev/null
  grep -qF "$want" "$WORK/err" || fail "expected \"$want\", got: $(cat "$WORK/err")"
}
expect_reason "missing.xm: No such file or directory" "$WORK/missing.xm" -o "$WORK/out.wav"
expect_reason "dir.xm: Is a directory" "$WORK/dir.xm" -o "$WORK/out.wav"
expect_reason "text.xm: not an XM module" "$WORK/text.xm" -o "$WORK/out.wav"
expect_reason "cut.xm: pattern 0 has 0 rows (1..256)" "$WORK/cut.xm" -o "$WORK/out.wav"
expect_reason "No such file or directory" "$MODULE" -o "$WORK/no/such/dir/out.wav"
if [ -w /dev/full ]; then
  if "$XMRENDER" "$MODULE" -o - --seconds 1 >/dev/full 2>"$WORK/err"; then fail "a full disk gave exit code 0"; fi
  grep -qF "writing standard output failed: No space left on device" "$WORK/err" || fail "full disk: $(cat "$WORK/err")"
fi

[ "$failures" -eq 0 ] && echo "xmrender: all checks passed"
exit "$failures"

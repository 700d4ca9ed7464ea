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

[ "$failures" -eq 0 ] && echo "xmrender: all checks passed"
exit "$failures"

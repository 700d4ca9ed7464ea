#!/bin/sh
# The checks a plain build cannot make: the tests that need no display under AddressSanitizer and
# UndefinedBehaviorSanitizer (every corpus module plays a minute there), the stream's threads under
# ThreadSanitizer, and a short fuzzing run of the module loader with playback.
# usage: tools/sanitizer_checks.sh [FUZZ_SECONDS]
set -eu
cd "$(dirname "$0")/.."
fuzz_seconds=${1:-60}
jobs="$(nproc)"

build=build/asan
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEXTRO_SANITIZE=address,undefined \
  -DCMAKE_CXX_FLAGS=-fno-sanitize-recover=undefined >/dev/null
targets="module_tests player_tests player_corpus_tests audio_tests mixer_paths_tests render_tests song_tests shell_unit_tests fuzz_xm_replay"
cmake --build "$build" --target $targets -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
for t in module/module_tests player/player_tests player/player_corpus_tests audio/audio_tests audio/mixer_paths_tests \
         render/render_tests song/song_tests shell/shell_unit_tests; do
  echo "== $t (address, undefined)"
  (cd "$build/tests/$(dirname "$t")" && "./$(basename "$t")" --gtest_brief=1)
done
"$build/tests/fuzz/fuzz_xm_replay" tests/corpus tests/fuzz/regressions >/dev/null
echo "sanitizers: address and undefined passed"

sh tests/audio/tsan.sh build/tsan

bash tests/fuzz/run_fuzz.sh "$fuzz_seconds"
echo "sanitizer checks passed"

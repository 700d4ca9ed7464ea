#!/bin/bash
# Builds the XM loader fuzzer with clang, ASan and UBSan in build-fuzz, seeds it with the test
# corpus, cut-off copies of it and the modules the module tests build, and fuzzes for SECONDS.
# Exits non-zero on a finding (crash, leak, broken invariant, timeout or memory limit).
# usage: tests/fuzz/run_fuzz.sh SECONDS
set -euo pipefail

seconds=${1:?usage: run_fuzz.sh SECONDS}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}

mkdir -p "$build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTEXTRO_SANITIZE=address,undefined -DTEXTRO_FUZZ=ON \
  -DCMAKE_CXX_FLAGS="-fno-sanitize-recover=undefined" >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
cmake --build "$build" --target fuzz_xm module_tests -j2

seeds=$build/fuzz-seeds
corpus=$build/fuzz-corpus       # grows across runs
artifacts=$build/fuzz-artifacts
rm -rf "$seeds"
mkdir -p "$seeds" "$corpus" "$artifacts"

n=0
while IFS= read -r -d '' f; do
  n=$((n + 1))
  size=$(stat -c %s "$f")
  cp "$f" "$seeds/corpus-$n.xm"
  # Cut-off copies: inside the header, the patterns and the samples.
  for cut in 400 $((size / 4)) $((size / 2)) $((size * 3 / 4)) $((size - 1)); do
    if [ "$cut" -gt 0 ] && [ "$cut" -lt "$size" ]; then head -c "$cut" "$f" >"$seeds/corpus-$n-cut$cut.xm"; fi
  done
done < <(find "$root/tests/corpus" -type f -iname '*.xm' -print0 | sort -z)

# The small modules the module tests build, one file per load.
XM_SEED_DIR=$seeds "$build/tests/module/module_tests" --gtest_brief=1 >/dev/null
if [ -d "$root/tests/fuzz/regressions" ]; then cp "$root/tests/fuzz/regressions/"* "$seeds/" 2>/dev/null || true; fi
echo "seeds: $(ls "$seeds" | wc -l) files"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
"$build/tests/fuzz/fuzz_xm" -max_total_time="$seconds" -max_len=300000 -rss_limit_mb=2048 -timeout=10 \
  -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "$seeds"

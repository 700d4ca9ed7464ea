#!/bin/sh
# Builds the audio tests with ThreadSanitizer in their own build folder and runs them; the
# stream's start/stop cycles, restart and device runs must give no report.
# usage: tsan.sh [BUILD_DIR]
set -eu
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${1:-$SOURCE/build-tsan}
cmake -S "$SOURCE" -B "$BUILD" -DTEXTRO_SANITIZE=thread -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" --target audio_tests audio_device_tests -j2
export TSAN_OPTIONS="halt_on_error=1 exitcode=66"
"$BUILD/tests/audio/audio_tests"
"$BUILD/tests/audio/audio_device_tests"
echo "tsan: audio tests passed without reports"

#!/bin/sh
# Installs what is missing, builds everything, runs every test (display tests on private virtual X
# servers), the sanitizer and fuzzing checks, then cross-builds textro.exe and xmrender.exe with
# mingw-w64 and runs them under wine. Exit code 0 only when all of it passed.
set -eu
cd "$(dirname "$0")/.."
. tools/packages.sh
install_missing $TEST_PACKAGES

jobs="$(nproc)"
failed=""

cmake -S . -B build/linux -DCMAKE_BUILD_TYPE=RelWithDebInfo
if cmake --build build/linux -j "$jobs"; then
  (cd build/linux && ctest --output-on-failure -j "$jobs" --timeout 600) || failed="$failed linux-tests"
else
  failed="$failed linux-build"
fi

sh tools/sanitizer_checks.sh 60 || failed="$failed sanitizers"

cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release
if cmake --build build/windows --target textro xmrender -j "$jobs"; then
  echo "Windows build: build/windows/textro.exe, build/windows/xmrender.exe"
  WIN_BUILD_DIR=build/windows LINUX_XMRENDER="$(pwd)/build/linux/xmrender" bash tests/windows/wine_run.sh ||
    failed="$failed wine-run"
else
  failed="$failed windows-build"
fi

if [ -n "$failed" ]; then
  echo "FAILED:$failed" >&2
  exit 1
fi
echo "All tests passed; textro.exe and xmrender.exe built and run under wine."

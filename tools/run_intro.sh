#!/bin/sh
# Builds textro and runs it. With a display it opens the window; without one it runs on a virtual
# X server for 600 frames (about ten seconds), presses Enter and Space through the test seam and
# saves five screenshots to out/screenshots.
set -eu
cd "$(dirname "$0")/.."
. tools/packages.sh
install_missing $INTRO_PACKAGES

cmake -S . -B build/intro -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEXTRO_TESTS=OFF
cmake --build build/intro --target textro -j "$(nproc)"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/intro/textro
fi

shots="$(pwd)/out/screenshots"
mkdir -p "$shots"
rm -f "$shots"/frame-*.png
# Enter at frame 200 (English), Space at frame 260 (the page falls, the next one grows in).
export TEXTRO_TEST="keys=200:down:13,205:up:13,260:down:32,265:up:32;shots=100,230,300,420,590;close=600;out=$shots"
# No display usually means no sound card either: play into SDL's silent device.
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
export SDL_VIDEODRIVER=x11
set +e
xvfb-run -a -s "-screen 0 1024x768x24" build/intro/textro
status=$?
set -e
echo "textro ended with exit code $status."
echo "Screenshots:"
ls -1 "$shots"/frame-*.png
exit $status

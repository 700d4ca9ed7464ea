#!/bin/sh
# Runs a command on a private virtual X server (Xvfb, 1024x768, 24-bit, no window manager) and
# returns its exit code. Xvfb picks a free display itself, so tests may run side by side.
# -noreset: without it the server resets whenever its last client leaves, and a program that
# connects during that reset (the next intro of a test that starts several) is turned away.
set -u
fdfile=$(mktemp)
Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp -noreset >"$fdfile" 2>/dev/null &
server=$!
# The server goes with the run, also when the run is interrupted.
trap 'kill $server 2>/dev/null' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
tries=0
while [ ! -s "$fdfile" ]; do
  tries=$((tries + 1))
  # Up to 30 s: on a machine busy with a parallel build and other tests the start can be slow.
  if [ $tries -gt 300 ] || ! kill -0 $server 2>/dev/null; then
    echo "on_virtual_display: Xvfb did not start" >&2
    rm -f "$fdfile"
    exit 1
  fi
  sleep 0.1
done
DISPLAY=:$(head -n 1 "$fdfile")
export DISPLAY
rm -f "$fdfile"
# A missing server must fail loudly instead of falling back to an invisible driver.
SDL_VIDEODRIVER=x11
export SDL_VIDEODRIVER
# Mesa and the X libraries keep memory to the end of a GL program; LeakSanitizer would report it.
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
export ASAN_OPTIONS
"$@"
exit $?

#!/bin/sh
# Fails when a file includes a header of a higher layer. The layers, lowest first:
# platform < module < player < audio < render < shell. The module loader alone may reach up into
# player/ and audio/: its tick routine is the player's, and free_song stops the stream.
# Usage: tools/check_layers.sh [SOURCE_DIR]
set -eu
cd "${1:-$(dirname "$0")/..}"

rank() {
  case "$1" in
    platform) echo 0 ;; module) echo 1 ;; player) echo 2 ;; audio) echo 3 ;; render) echo 4 ;; shell) echo 5 ;;
    *) echo "" ;;
  esac
}

allowed() {   # from-layer, to-layer
  [ "$1" = module ] && { [ "$2" = player ] || [ "$2" = audio ]; }
}

bad=0
for file in $(find platform module player audio render shell -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) | sort); do
  from=${file%%/*}
  from_rank=$(rank "$from")
  for header in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file"); do
    to=${header%%/*}
    [ "$to" = "$header" ] && continue   # a header beside the file, or a system one
    to_rank=$(rank "$to")
    [ -z "$to_rank" ] && continue
    if [ "$to_rank" -gt "$from_rank" ] && ! allowed "$from" "$to"; then
      echo "$file includes $header: $from may not include $to" >&2
      bad=1
    fi
  done
done
[ $bad -eq 0 ] && echo "layers: no file includes a higher layer"
exit $bad

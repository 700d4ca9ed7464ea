#!/bin/sh
# The golden table: SHA-256 of `xmrender -o - --seconds 30` for the built-in song and every
# corpus module. Checks the renders against render_hashes.txt, or rewrites the table with --write.
# usage: render_hashes.sh XMRENDER SOURCE_DIR [--write]
set -u
XMRENDER=$1
SOURCE=$2
MODE=${3:-check}
TABLE="$SOURCE/tests/audio/golden/render_hashes.txt"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# One line per render: the hash, then "built-in" or the module's path under the source tree.
{
    printf '%s  built-in\n' "$("$XMRENDER" -o - --seconds 30 2>/dev/null | sha256sum | cut -d' ' -f1)"
    (cd "$SOURCE" && find tests/corpus -name '*.xm' | LC_ALL=C sort) | while read -r module; do
        hash=$("$XMRENDER" "$SOURCE/$module" -o - --seconds 30 2>/dev/null | sha256sum | cut -d' ' -f1)
        printf '%s  %s\n' "$hash" "$module"
    done
} >"$WORK/now"

if [ "$MODE" = "--write" ]; then
    cp "$WORK/now" "$TABLE"
    echo "wrote $(wc -l <"$TABLE") hashes to $TABLE"
    exit 0
fi
if ! [ -s "$TABLE" ]; then
    echo "FAIL: no table at $TABLE"
    exit 1
fi
if diff -u "$TABLE" "$WORK/now" >"$WORK/diff"; then
    echo "render hashes: all $(wc -l <"$TABLE") renders match"
    exit 0
fi
echo "FAIL: renders differ from the golden table (- table, + now):"
grep '^[-+][0-9a-f]' "$WORK/diff"
exit 1

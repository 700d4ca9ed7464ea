#!/bin/sh
# Cross-builds textro.exe and xmrender.exe for 64-bit Windows with mingw-w64 into build-win (or
# $WIN_BUILD_DIR), then checks that they import nothing but Windows' own DLLs.
# Installs the cross compiler first when run as root on a machine without it.
set -eu
cd "$(dirname "$0")/.."
build="${WIN_BUILD_DIR:-build-win}"

need=""
for package in cmake make g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || need="$need $package"
done
if [ -n "$need" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "FAIL: missing packages:$need (install as root: apt-get install -y$need)" >&2
    exit 1
  fi
  echo "Installing:$need"
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $need
fi

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release
# The compiled resource scripts do not depend on the pictures and the song they name, so a
# changed song.xm would not be picked up: compile them afresh every time (about a second).
find "$build" -name '*.rc.res' -type f -delete
cmake --build "$build" --target textro xmrender -j "$(nproc)"

# The C runtime (msvcrt) ships with Windows; libgcc, libstdc++ and winpthread are linked in.
allowed="kernel32.dll user32.dll gdi32.dll opengl32.dll glu32.dll winmm.dll msvcrt.dll"
status=0
for exe in textro.exe xmrender.exe; do
  imports="$(x86_64-w64-mingw32-objdump -p "$build/$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' |
    tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')"
  foreign=""
  for dll in $imports; do
    case " $allowed " in
      *" $dll "*) ;;
      *) foreign="$foreign $dll" ;;
    esac
  done
  if [ -z "$imports" ]; then
    echo "FAIL: $build/$exe: no import table found"
    status=1
  elif [ -n "$foreign" ]; then
    echo "FAIL: $build/$exe imports non-system DLLs:$foreign"
    status=1
  else
    echo "PASS: $build/$exe imports only system DLLs: $imports"
  fi
done
exit $status

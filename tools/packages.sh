# Debian 12 packages the build, the intro and the tests need; sourced by run_intro.sh and test_all.sh.
# install_missing <package>...: installs with apt-get whatever of them is not installed yet.
install_missing() {
  missing=""
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing="$missing $package"
  done
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages:$missing" >&2
    echo "Install them as root: apt-get install -y$missing" >&2
    exit 1
  fi
  echo "Installing:$missing"
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
}

# Building and running the intro.
INTRO_PACKAGES="cmake make g++ pkg-config libsdl2-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libpng-dev
  libx11-dev xvfb xauth"
# textro-capture: FFmpeg's libraries to encode; ffmpeg/ffprobe to check its videos in the tests.
CAPTURE_PACKAGES="libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev ffmpeg"
# Everything the tests and the Windows build use on top.
TEST_PACKAGES="$INTRO_PACKAGES $CAPTURE_PACKAGES libgtest-dev clang libclang-rt-14-dev xdotool x11-utils imagemagick
  libsndfile1-dev pulseaudio pulseaudio-utils g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
  wine wine64 x11-apps python3"

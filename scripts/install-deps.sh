#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need. Run it as root or
# as a user who may use sudo: it re-runs itself with sudo when it is not root.
set -euo pipefail
if [ "$(id -u)" != 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "install-deps.sh: run as root, or install sudo" >&2
    exit 1
  fi
  exec sudo -- "$0" "$@"
fi
apt_get() { apt-get -o DPkg::Lock::Timeout=600 "$@"; }
export DEBIAN_FRONTEND=noninteractive
apt_get update -q
# Qt 6 Widgets for the window; Xvfb, xdotool, ImageMagick and a CJK font for the tests that run
# the window and for the Chinese texts; iproute2 for the tests on network namespaces.
apt_get install -y -q --no-install-recommends \
  build-essential cmake ninja-build pkg-config git ca-certificates \
  clang libclang-rt-14-dev \
  libgtest-dev libgmock-dev libbenchmark-dev \
  libpng-dev libjpeg62-turbo-dev libgif-dev libtiff-dev \
  qt6-base-dev libgl-dev libxcb1-dev xvfb xauth xdotool fonts-wqy-zenhei \
  python3 python3-pil netpbm imagemagick time hyperfine \
  iproute2

# Checks: formatting.
apt_get install -y -q --no-install-recommends clang-format-14

# The Windows cross-build (mingw-w64 i686, -posix thread model; GoogleTest built from Debian's
# sources) and its test runs under 32-bit Wine, with the i386 X libraries Wine's windows use.
dpkg --add-architecture i386
apt_get update -q
apt_get install -y -q --no-install-recommends \
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 googletest \
  wine wine32:i386 xvfb fonts-wine \
  libxrender1:i386 libxrandr2:i386 libxi6:i386 libxcursor1:i386 libxinerama1:i386 \
  libxcomposite1:i386 libxfixes3:i386

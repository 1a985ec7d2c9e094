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
# the window and for the Chinese texts.
apt_get install -y -q --no-install-recommends \
  build-essential cmake ninja-build pkg-config git ca-certificates \
  clang libclang-rt-14-dev \
  libgtest-dev libgmock-dev libbenchmark-dev \
  libpng-dev libjpeg62-turbo-dev libgif-dev libtiff-dev \
  qt6-base-dev libgl-dev libxcb1-dev xvfb xauth xdotool fonts-wqy-zenhei \
  python3 python3-pil netpbm imagemagick time hyperfine \
  iproute2

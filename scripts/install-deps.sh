#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need (run as root).
set -euo pipefail
apt_get() { apt-get -o DPkg::Lock::Timeout=600 "$@"; }
export DEBIAN_FRONTEND=noninteractive
apt_get update -q
apt_get install -y -q --no-install-recommends \
  build-essential cmake ninja-build pkg-config git ca-certificates \
  clang libclang-rt-14-dev \
  libgtest-dev libgmock-dev libbenchmark-dev \
  libpng-dev libjpeg62-turbo-dev libgif-dev libtiff-dev \
  python3 python3-pil netpbm imagemagick time hyperfine \
  iproute2

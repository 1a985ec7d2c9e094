#!/usr/bin/env bash
# Builds every configuration from scratch and runs its checks:
# format (clang-format), layers (POSIX only in posix/, Win32 only in win32/), release (tests
# and a short benchmark run, warnings as errors), ASan+UBSan (tests), TSan (threading tests),
# the fuzz targets for a short while, and windows (the cross-build, warnings as errors, its
# tests under 32-bit Wine).
# Usage: scripts/test.sh [configuration...]   (default: all of them)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# Discovery traffic stays on loopback in every check.
export BRAMBLEWAY_BROADCAST_ADDR=127.255.255.255

run_preset() {
  local preset=$1
  rm -rf "build/$preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs" --no-tests=error
}

run_configuration() {
  local name=$1 start=$SECONDS
  echo "=== $name ==="
  case $name in
    format) scripts/check-format.sh ;;
    layers) scripts/check-layers.sh ;;
    # The test programs run under Wine in a prefix of the build's own (scripts/wine-run.sh),
    # made fresh with the build folder.
    *) run_preset "$name" ;;
  esac
  echo "=== $name: $((SECONDS - start)) s ==="
}

configurations=("$@")
[ ${#configurations[@]} -gt 0 ] || configurations=(format layers release asan tsan fuzz windows)
for configuration in "${configurations[@]}"; do
  run_configuration "$configuration"
done
echo "all checks passed: ${configurations[*]}"

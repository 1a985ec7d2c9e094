#!/usr/bin/env bash
# Builds every configuration from scratch and runs its checks:
# release (tests and a short benchmark run), ASan+UBSan (tests), TSan (threading tests),
# and the fuzz targets for a short while.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# Discovery traffic stays on loopback in every check.
export BRAMBLEWAY_BROADCAST_ADDR=127.255.255.255

run_preset() {
  local preset=$1
  echo "=== $preset ==="
  rm -rf "build/$preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs" --no-tests=error
}

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(release asan tsan fuzz)
for preset in "${presets[@]}"; do
  run_preset "$preset"
done
echo "all checks passed: ${presets[*]}"

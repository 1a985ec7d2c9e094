#!/usr/bin/env bash
# Builds the tool and starts it against simulated printers on loopback.
set -euo pipefail
cd "$(dirname "$0")/.."
export BRAMBLEWAY_BROADCAST_ADDR=127.255.255.255
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
bin=build/release/bin
sim_pid=
if [ -x "$bin/printer-sim" ]; then
  "$bin/printer-sim" --count 4 --first 127.0.0.10 &
  sim_pid=$!
  trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; wait' EXIT
fi
"$bin/BramblewayForPOS" "$@"

#!/usr/bin/env bash
# Runs a command on an Xvfb display of its own (a Windows program under Wine that makes windows
# needs one); exit code 77, with the reason, when Xvfb is missing.
# usage: with-display.sh COMMAND [ARGUMENT...]
set -euo pipefail
command -v Xvfb >/dev/null || { echo "SKIP: needs Xvfb (scripts/install-deps.sh)"; exit 77; }
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; wait $xvfb 2>/dev/null || true; rm -f "$display_file"' EXIT
for _ in $(seq 1 100); do
  [ -s "$display_file" ] && break
  sleep 0.2
done
[ -s "$display_file" ] || { echo "Xvfb did not start"; exit 1; }
DISPLAY=:$(cat "$display_file") "$@"

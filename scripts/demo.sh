#!/usr/bin/env bash
# Builds the tool and the printer simulator, starts five simulated printers on loopback and opens
# the tool's window on them. Closing the tool (or killing it) stops the simulator.
# Without a display the same steps run on a private Xvfb display: a scan, a screenshot in the
# build folder and a confirmed close.
# Arguments go to the tool (for example -CN, -EN or -TW for its language).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release
bin=$build/bin
demo=$build/demo
first=127.0.50.10

cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target BramblewayForPOS printer-sim
mkdir -p "$demo"

# Discovery goes to the loopback broadcast address only, never to a real interface.
export BRAMBLEWAY_BROADCAST_ADDR=127.255.255.255
# Qt wants a private runtime folder; root and fresh users may have none.
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -w "${XDG_RUNTIME_DIR}" ]; then
  export XDG_RUNTIME_DIR="$demo/runtime"
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
fi

# Both families, a printer with a problem, one that is reached by WIFI (it shows in the WIFI
# broadcast mode) and one without a cutter.
cat >"$demo/printers.conf" <<'EOF'
0 model=QN518 serial=SN-FRONT firmware=V2.1.0
1 model=QN30L serial=SN-BACK firmware=V0.9.3 dhcp=on
2 model=QN80S serial=SN-BAR firmware=V2.0.7 status=0,0,0,0x40 word=warning
3 model=QN512 serial=SN-TERRACE firmware=V2.1.0 mode=wifi value.wifi_mode=1
4 model=QN58B serial=SN-KITCHEN firmware=V1.4.2
EOF

pids=()
cleanup() {
  local pid
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid=${pids[i]}
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

"$bin/printer-sim" --count 5 --first "$first" --config "$demo/printers.conf" \
  --log "$demo/printer-sim.log" >"$demo/printer-sim.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  grep -q "printers from" "$demo/printer-sim.out" 2>/dev/null && break
  kill -0 "${pids[0]}" 2>/dev/null || { cat "$demo/printer-sim.out" >&2; exit 1; }
  sleep 0.05
done
echo "demo: 5 simulated printers from $first (their commands go to $demo/printer-sim.log)"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "demo: opening the tool; closing it stops the printers"
  status=0
  "$bin/BramblewayForPOS" "$@" || status=$?
  echo "demo: the saved view is $bin/files/PrinterView.txt"
  exit "$status"
fi

# No display: the same steps on a private Xvfb display, driven by xdotool.
echo "demo: no display here; running the tool on a private Xvfb display instead"
for program in Xvfb xdotool import; do
  command -v "$program" >/dev/null || { echo "demo: $program is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
# Xvfb picks a free display number and writes it to the file.
rm -f "$demo/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$demo/display" >"$demo/xvfb.log" 2>&1 &
pids+=($!)
number=
for _ in $(seq 200); do
  number=$(tr -dc 0-9 <"$demo/display" 2>/dev/null || true)
  [ -n "$number" ] && break
  kill -0 "${pids[-1]}" 2>/dev/null || { cat "$demo/xvfb.log" >&2; exit 1; }
  sleep 0.1
done
[ -n "$number" ] || { echo "demo: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"

"$bin/BramblewayForPOS" "$@" 2>"$demo/tool.err" &
tool=$!
pids+=("$tool")
window=$(xdotool search --sync --onlyvisible --pid "$tool" --name "  V" | head -n 1)

# A click at a point of the window: the client coordinates of the form description.
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
click 728 454 # the scan button
sleep 3       # the scan's replies, then the discovery workers' rows
shot="$demo/window.png"
import -window root "$shot"
echo "demo: screenshot of the scan: $shot"

click 728 560 # the close button: the question comes up, Cancel being its default button
# The question is the tool's other visible window (its title depends on the language).
question=
for _ in $(seq 200); do
  for id in $(xdotool search --onlyvisible --pid "$tool" --name "." 2>/dev/null || true); do
    [ "$id" != "$window" ] && question=$id
  done
  [ -n "$question" ] && break
  sleep 0.1
done
[ -n "$question" ] || { echo "demo: the close question did not come up" >&2; exit 1; }
xdotool windowfocus --sync "$question" key --clearmodifiers shift+Tab space
status=0
wait "$tool" || status=$?
echo "demo: the tool ended with $status; the saved view is $bin/files/PrinterView.txt:"
cat "$bin/files/PrinterView.txt"
exit "$status"

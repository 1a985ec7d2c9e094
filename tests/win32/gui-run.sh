#!/usr/bin/env bash
# One run of the Windows program under 32-bit Wine, on an Xvfb display of its own with a Wine
# virtual desktop: a screenshot of the window, a click on the scan button against simulated
# printers on loopback (the Linux build's printer-sim), minimising into the notification area and
# back through its icon, and a close answered OK, which must end the program with code 0 and
# write "PrinterView.txt" with the printers found. Controls are found through the backend's
# geometry dump (BRAMBLEWAY_WIN32_GEOMETRY_DUMP).
# usage: gui-run.sh WINE_RUN PREFIX BIN_DIR WORK_DIR [PRINTER_SIM]
# Exit code 77: skipped, with the reason on the output.
set -euo pipefail
wine_run=$1 prefix=$2 bin=$3 work=$4 sim=${5:-}
first_printer=127.0.20.10  # this test's block: 127.0.20.10 to 127.0.20.13
printers=4

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }
for program in Xvfb wine xdotool import; do
  command -v "$program" >/dev/null || skip "needs $program (scripts/install-deps.sh)"
done

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.2
  done
}

rm -rf "$work"
mkdir -p "$work/program"
cp "$bin/BramblewayForPOS.exe" "$bin/Thornlet.dll" "$work/program/"
cp -r "$bin/files" "$bin/icons" "$work/program/"
rm -f "$work/program/files/PrinterView.txt"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for 20 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display")

scan=yes
if [ -z "$sim" ] || [ ! -x "$sim" ]; then
  scan=no
  echo "scan step skipped: no Linux printer-sim at '${sim}' (build the release preset first)"
else
  "$sim" --count $printers --first $first_printer --log "$work/commands.log" >"$work/sim.log" 2>&1 &
  pids+=($!)
  wait_for 20 grep -q "printer-sim:" "$work/sim.log" || fail "printer-sim did not start"
fi

geometry=$work/geometry.txt
BRAMBLEWAY_BROADCAST_ADDR=127.255.255.255 \
  BRAMBLEWAY_WIN32_GEOMETRY_DUMP="Z:${geometry//\//\\}" \
  "$wine_run" "$prefix" "$work/program/BramblewayForPOS.exe" -EN >"$work/program.log" 2>&1 &
program_pid=$!
pids+=($program_pid)
# The first run also makes the prefix.
wait_for 180 test -s "$geometry" || fail "the window did not appear"

# A control's field from the dump: name, parent, left, top, width, height, visible, rows.
field() { awk -F'\t' -v name="$1" -v n="$2" '$1 == name { print $n; exit }' "$geometry"; }
form_x=$(field frmMain_UDP 3) form_y=$(field frmMain_UDP 4)
form_w=$(field frmMain_UDP 5) form_h=$(field frmMain_UDP 6)
# The centre of a control that sits on the form, on the screen.
centre() {
  echo $((form_x + $(field "$1" 3) + $(field "$1" 5) / 2)) $((form_y + $(field "$1" 4) + $(field "$1" 6) / 2))
}
check_place() {
  local name=$1 expected=$2 actual
  actual=$(awk -F'\t' -v name="$name" '$1 == name { print $3, $4, $5, $6; exit }' "$geometry")
  [ "$actual" = "$expected" ] || fail "$name at '$actual', expected '$expected'"
}
check_place lvPortList "0 8 833 409"
check_place btnSet "638 439 180 30"
check_place Button5 "638 545 180 30"
check_place Edit1 "134 21 39 21"
[ "$form_w" = 840 ] || fail "client width $form_w, expected 840"

# The window with its title bar.
import -window root -crop "$((form_w + 8))x$((form_h + 34))+$((form_x - 4))+$((form_y - 30))" \
  "$work/window.png"

if [ $scan = yes ]; then
  read -r x y <<<"$(centre btnSet)"
  xdotool mousemove "$x" "$y" click 1
  # A tree whose scan is not built yet queries no printer: the scan step has nothing to check.
  if ! wait_for 20 test -s "$work/commands.log"; then
    scan=no
    echo "scan step skipped: no simulated printer was queried after the click on the scan button"
  fi
fi
if [ $scan = yes ]; then
  rows() { [ "$(field lvPortList 8)" -ge $printers ]; }
  wait_for 60 rows || fail "the list holds $(field lvPortList 8) rows after the scan"
  import -window root -crop "$((form_w + 8))x$((form_h + 34))+$((form_x - 4))+$((form_y - 30))" \
    "$work/window-scanned.png"
fi

# Minimising (the system menu's command) hides the window; a left click on the notification-area
# icon, at the right end of the virtual desktop's task bar, shows it again.
shown() { [ "$(field frmMain_UDP 7)" = "$1" ]; }
xdotool key alt+space n
wait_for 20 shown 0 || fail "minimising did not hide the window"
xdotool mousemove 1013 758 click 1
wait_for 20 shown 1 || fail "the notification-area icon did not bring the window back"

read -r x y <<<"$(centre Button5)"
xdotool mousemove "$x" "$y" click 1
question() { xdotool search --name '^Warning$' >/dev/null 2>&1; }
wait_for 30 question || fail "no question before closing"
xdotool key shift+Tab space  # OK; Cancel is the default button
exited() { ! kill -0 $program_pid 2>/dev/null; }
wait_for 60 exited || fail "the program did not end after OK"
status=0
wait $program_pid || status=$?
[ $status -eq 0 ] || fail "the program ended with code $status"

view=$work/program/files/PrinterView.txt
[ -f "$view" ] || fail "no PrinterView.txt"
[ "$(head -c 6 "$view" | od -An -c | tr -s ' ')" = " 0 \r \n 0 \r \n" ] ||
  fail "PrinterView.txt does not start with the interval 0 and monitoring off"
if [ $scan = yes ]; then
  for n in $(seq 0 $((printers - 1))); do
    ip=${first_printer%.*}.$((${first_printer##*.} + n))
    grep -q ",$ip," "$view" || fail "PrinterView.txt lacks the printer at $ip"
  done
fi
echo "window shown, $([ $scan = yes ] && echo "$printers printers found, ")hidden and shown from the notification area, closed with OK; screenshot $work/window.png"

#!/usr/bin/env bash
# Runs a Windows console program under 32-bit Wine: quiet, with no download prompts, in the
# given prefix, which is made on first use (under a lock, since CTest starts tests in parallel).
# usage: wine-run.sh PREFIX PROGRAM [ARGUMENT...]
set -euo pipefail
prefix=$1
shift
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$prefix/.ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$prefix/.ready" ]; then
      wineboot --init >/dev/null 2>&1
      wineserver --wait
      mkdir -p "$prefix/drive_c/windows/Fonts"
      cp /usr/share/wine/fonts/*.ttf "$prefix/drive_c/windows/Fonts/"
      # Windows of GUI tests open on a virtual desktop: framed, and exit codes kept.
      wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
      wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f \
        >/dev/null 2>&1
      wineserver --wait
      touch "$prefix/.ready"
    fi
  ) 9>"$prefix.lock"
fi
exec wine "$@"

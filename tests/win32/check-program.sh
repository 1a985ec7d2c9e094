#!/usr/bin/env bash
# Checks the Windows program's file: a GUI program that imports the seven link functions from
# Thornlet.dll by name (so the system binds them at load time).
# usage: check-program.sh OBJDUMP PROGRAM
set -euo pipefail
objdump=$1 program=$2
headers=$("$objdump" -p "$program")
grep -Eq "^Subsystem[[:space:]]+00000002" <<<"$headers" || { echo "not a GUI program"; exit 1; }
# The import table's entries of Thornlet.dll: "hint  name" lines up to the next blank line.
imports=$(awk '/DLL Name: Thornlet.dll/ { on = 1; next } on && /^$/ { exit } on && NF == 3 { print $3 }' \
  <<<"$headers" | sort -u | tr '\n' ' ')
expected="PortClose PortOpen PrinterCreator PrinterDestroy ReadData ReadDataEOF WriteData "
[ "$imports" = "$expected" ] || { echo "Thornlet.dll imports: '$imports', expected '$expected'"; exit 1; }
echo "GUI program; Thornlet.dll imported by name: $imports"

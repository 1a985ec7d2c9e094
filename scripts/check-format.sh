#!/usr/bin/env bash
# Checks that every tracked C and C++ source is formatted by the repository's .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.c' '*.cpp' '*.h' '*.hpp' | xargs -0 clang-format-14 --dry-run -Werror
echo "format: every source as .clang-format has it"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs clang-tidy with the checked-in .clang-tidy over every source file of
# the tree a build compiles (the program, the tests and their support, the
# benchmarks, the fuzz targets), from that build's compile database, and
# fails on any finding in them or in the tree's headers. The build is
# configured in build-tidy/ (ZELVAR_TIDY_BUILD names another) and only what
# Qt's moc and rcc generate is built there, as the sources include it.
#
#   bash scripts/tidy-check.sh
#
# CMAKE_BUILD_PARALLEL_LEVEL, when set, is the number of files checked at
# once (default: one per processor).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZELVAR_TIDY_BUILD:-$here/build-tidy}
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

bash "$here/scripts/install-packages.sh" tidy

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZELVAR_BUILD_TESTS=ON -DZELVAR_BUILD_BENCH=ON -DZELVAR_BUILD_FUZZ=ON >/dev/null
mapfile -t generated < <(ninja -C "$build" -t targets all | sed -n 's/^\([A-Za-z0-9_]*_autogen\): phony$/\1/p')
cmake --build "$build" --target "${generated[@]}" >/dev/null

# The tree's own files: not the build folders' generated ones, not the
# system's headers. The preloads (tests/support/*.c) define the C library's
# own functions, which its headers declare with reserved names: there the
# parameters' names cannot agree with the declarations'.
own="^$here/(src|tests|bench|fuzz)/"
tidy() { run-clang-tidy -quiet -p "$build" -j "$jobs" -header-filter "$own" "$@"; }
status=0
{
    tidy "$own.*\.cpp\$" || status=1
    tidy -checks=-readability-inconsistent-declaration-parameter-name "$own.*\.c\$" || status=1
} >"$build/tidy.log" 2>&1
if [ "$status" -ne 0 ]; then
    # run-clang-tidy colours what it passes on; the log is read as text.
    sed 's/\x1b\[[0-9;]*m//g' "$build/tidy.log" |
        grep -v '^clang-tidy-[0-9]* \|^[0-9]* warnings\? generated\|^Suppressed \|^Use -header-filter\|^[0-9]* warnings\? treated as errors' >&2 || true
    echo "tidy check: findings above (.clang-tidy says which checks and why)" >&2
    exit 1
fi
files=$(python3 - "$build/compile_commands.json" "$own" <<'PY'
import json, re, sys
print(len({e["file"] for e in json.load(open(sys.argv[1])) if re.match(sys.argv[2], e["file"])}))
PY
)
echo "tidy check: $files files and the headers they include, no finding"

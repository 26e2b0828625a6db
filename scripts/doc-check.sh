#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that the documents stay true to the program and the tree: the
# manual's synopsis and options are what zelvar --help lists; every path in the
# repository that README.md, CONTRIBUTING.md, doc/*.md or the manual names is
# there; every message the manual quotes is one the sources can print; the
# manual page renders without warnings and has every section the program's
# messages send the reader to. One line per fault (scripts/doc-check.py).
#
#   bash scripts/doc-check.sh
#
# Run it as root, or as a user who may use sudo: only apt-get runs as root.
# It builds the program and the manual page in build/ (ZELVAR_DOC_BUILD names
# another folder).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZELVAR_DOC_BUILD:-$here/build}

bash "$here/scripts/install-packages.sh" doc

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target zelvar manualPage

status=0
page=$(mktemp)
trap 'rm -f "$page"' EXIT
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$build/zelvar.1" 2>&1 >"$page") ||
    status=1
if [ -n "$warnings" ]; then
    while IFS= read -r line; do
        echo "doc check: the manual page renders with a warning: $line" >&2
    done <<<"$warnings"
    status=1
fi
python3 "$here/scripts/doc-check.py" "$build/zelvar" "$page" || status=1
exit "$status"

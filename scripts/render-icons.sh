#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the icon, packaging/zelvar.svg, into the PNGs of the hicolor sizes
# in packaging/icons/NxN/zelvar.png. They are checked in, so that a build
# needs no SVG renderer and the program's window icon needs no SVG module;
# run this after changing the SVG and commit what it writes.
#
#   bash scripts/render-icons.sh           # (re)write the PNGs
#   bash scripts/render-icons.sh --check   # fail when one differs from a fresh rendering
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
svg=$here/packaging/zelvar.svg
icons=$here/packaging/icons
# The sizes of the hicolor theme a menu, a task bar and a software centre ask for.
sizes=(16 22 24 32 48 64 128 256)

check=false
case "${1:-}" in
"") ;;
--check) check=true ;;
*)
    echo "usage: bash scripts/render-icons.sh [--check]" >&2
    exit 2
    ;;
esac

bash "$here/scripts/install-packages.sh" librsvg2-bin

out=$icons
if $check; then
    out=$(mktemp -d)
    trap 'rm -rf "$out"' EXIT
fi
for size in "${sizes[@]}"; do
    mkdir -p "$out/${size}x$size"
    rsvg-convert --width="$size" --height="$size" --format=png \
        --output="$out/${size}x$size/zelvar.png" "$svg"
done
if ! $check; then
    echo "rendered ${sizes[*]} into ${icons#"$here/"}"
    exit 0
fi
if ! diff -r "$icons" "$out" >/dev/null; then
    diff -r "$icons" "$out" >&2 || true
    echo "render-icons: packaging/icons is not what packaging/zelvar.svg renders to;" \
        "run bash scripts/render-icons.sh and commit the PNGs" >&2
    exit 1
fi
echo "ok: packaging/icons is what packaging/zelvar.svg renders to (${sizes[*]})"

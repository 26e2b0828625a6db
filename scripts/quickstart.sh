#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing (Debian packages), builds ZELVAR, then starts it or
# runs every test.
#
#   bash scripts/quickstart.sh run [options for zelvar]
#   bash scripts/quickstart.sh test
#
# Run it as root, or as a user who may use sudo: only apt-get runs as root.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$here/build"
what=${1:-}
shift || true

case "$what" in
run | test) ;;
*)
    echo "usage: bash scripts/quickstart.sh run [zelvar options] | test" >&2
    exit 2
    ;;
esac

bash "$here/scripts/install-packages.sh" "$what"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build"

if [ "$what" = run ]; then
    exec "$build/zelvar" "$@"
fi
cd "$build"
ctest --output-on-failure

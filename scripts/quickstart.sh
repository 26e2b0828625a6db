#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing (Debian packages), builds ZELVAR, then starts it or
# runs every test. "run" builds only the program, what it reads (the
# remote-control module, the page HELP shows) and its manual page; "test"
# builds the tests as well, in the same build folder.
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

if [ "$what" = run ]; then
    # A first run configures without the tests, which need packages "run"
    # does not install; a build folder that has them keeps them.
    tests=()
    if [ ! -f "$build/CMakeCache.txt" ]; then
        tests=(-DZELVAR_BUILD_TESTS=OFF)
    fi
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${tests[@]}"
    cmake --build "$build" --target zelvar manualPage
    exec "$build/zelvar" "$@"
fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVAR_BUILD_TESTS=ON
cmake --build "$build"
cd "$build"
ctest --output-on-failure

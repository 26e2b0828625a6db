#!/usr/bin/env bash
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

# What building and running needs, and what the tests need on top.
run_packages=(cmake ninja-build g++ qt6-base-dev libieee1284-3-dev fonts-wine)
test_packages=(sigrok-cli)

case "$what" in
run) packages=("${run_packages[@]}") ;;
test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
*)
    echo "usage: bash scripts/quickstart.sh run [zelvar options] | test" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if ((${#missing[@]} > 0)); then
    sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build"

if [ "$what" = run ]; then
    exec "$build/zelvar" "$@"
fi
cd "$build"
ctest --output-on-failure

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages one kind of work needs, those that are missing;
# as root directly, otherwise through sudo.
#
#   bash scripts/install-packages.sh run|test|doc|fuzz|bench|tidy|PACKAGE...
set -euo pipefail

# Building and running the program; docutils makes the manual (its page and
# the one HELP shows) from its source.
run=(cmake ninja-build g++ pkg-config qt6-base-dev libxcb1-dev libieee1284-3-dev libftdi1-dev libgpiod-dev
    fonts-wine python3-docutils)
# The tests on top: sigrok-cli decodes the port traces; Xvfb and XTEST drive
# the real program's window, openbox frames it and gives it the focus as a
# desktop would; weston's headless compositor and Qt's Wayland plugin run it
# as a Wayland client; Hamlib's rigctl, rigctld and Python module are the
# remote-control clients and the server to compare with; umockdev emulates the
# kernel's parallel port under the real libieee1284; the session bus, the
# accessibility bus and pyatspi read the accessible tree as a screen reader does;
# openbox is the window manager focus is tested under, weston and Qt's
# Wayland plugin the compositor a run can lose;
# dbus-launch is what libdbus starts a session bus with where there is none;
# Orca is the screen reader itself, and ImageMagick's import takes the
# desktop tests' screenshots.
test=("${run[@]}" sigrok-cli xvfb libxtst-dev openbox weston qt6-wayland libhamlib-utils python3-hamlib
    umockdev libumockdev-dev pkg-config at-spi2-core dbus dbus-x11 python3-pyatspi orca imagemagick)
# The documents' check (scripts/doc-check.sh): the program's --help, docutils
# to read the manual's source, man to render its page, git to list the tree.
doc=("${run[@]}" python3 man-db groff-base git)
# The fuzz targets are built with clang's libFuzzer.
fuzz=("${run[@]}" clang)
# The benchmarks (scripts/bench.sh): Google Benchmark, a private Xvfb whose
# DAMAGE extension tells when a window first draws, python3 for the figures,
# Hamlib's rigctld to compare the remote control with, and umockdev for the
# emulated FTDI adapter a load runs on.
bench=("${run[@]}" libbenchmark-dev xvfb libxdamage-dev python3 libhamlib-utils umockdev
    libumockdev-dev)

# clang-tidy (scripts/tidy-check.sh) reads every file of the tests and the
# benchmarks too, and so their headers.
tidy=("${test[@]}" libbenchmark-dev libxdamage-dev clang-tidy)

packages=()
for word in "$@"; do
    case "$word" in
    run) packages+=("${run[@]}") ;;
    test) packages+=("${test[@]}") ;;
    doc) packages+=("${doc[@]}") ;;
    fuzz) packages+=("${fuzz[@]}") ;;
    bench) packages+=("${bench[@]}") ;;
    tidy) packages+=("${tidy[@]}") ;;
    *) packages+=("$word") ;;
    esac
done

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if ((${#missing[@]} == 0)); then
    exit 0
fi
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"

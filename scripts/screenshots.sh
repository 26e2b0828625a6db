#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the screenshots in doc/ of the main window on the simulated radio,
# tuned to a busy 27200 kHz: at scale 1 and 2, and under a dark theme (GTK's
# Adwaita-dark through Qt's GTK platform theme, the Fusion style). Each is
# taken from a private Xvfb.
#
#   bash scripts/screenshots.sh [folder, default doc]
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-$here/doc}
build=${ZELVAR_SCREENSHOT_BUILD:-$here/build}

bash "$here/scripts/install-packages.sh" run xvfb x11-apps imagemagick qt6-gtk-platformtheme \
    gnome-themes-extra
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target zelvar >/dev/null

work=$(mktemp -d)
server=
program=
cleanup() {
    [ -n "$program" ] && kill "$program" 2>/dev/null || true
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp &
server=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
export DISPLAY=":$(cat "$work/display")"

# shot NAME [VAR=VALUE...] [-- program options]: one screenshot of the main
# window, once the first poll has shown BUSY.
shot() {
    local name=$1
    shift
    local settings=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        settings+=("$1")
        shift
    done
    [ "${1:-}" = -- ] && shift
    env "${settings[@]}" XDG_CONFIG_HOME="$work" QT_QPA_PLATFORM=xcb \
        "$build/zelvar" --port=sim --sim-busy=27200 "$@" 2>/dev/null &
    program=$!
    local window=
    for _ in $(seq 100); do
        window=$(xwininfo -root -children 2>/dev/null | awk '/"ZELVAR / {print $1; exit}')
        [ -n "$window" ] && break
        sleep 0.1
    done
    sleep 1.5 # the first poll, then the window drawn
    xwd -silent -id "$window" | convert xwd:- "$out/$name"
    kill "$program"
    wait "$program" 2>/dev/null || true
    program=
    echo "made $out/$name"
}

shot main-window.png
shot main-window-scale2.png QT_SCALE_FACTOR=2
shot main-window-dark.png QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark QT_STYLE_OVERRIDE=Fusion

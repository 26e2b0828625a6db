#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source file under src/ includes a header from a folder it may
# not use. The folders are floors: each may use only the floors below it,
# never a sibling on its own floor, never one above.
#
#   radio                                   the radio, its state and its link
#   ports     -> radio                      the ports the radio hangs on
#   settings  -> radio                      the settings file
#   station   -> settings, radio            the operating state and the transmitter guard
#   widgets   -> station                    behaviour widgets, error box, fonts, help
#   mainWindow, bandDialog, channelDialog  -> widgets, station, settings, radio
#   remote    -> station, radio             the NET rigctl protocol and server
#   app       -> everything                 main(), the wiring of it all
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../src"

declare -A allowed=(
    [radio]=""
    [ports]="radio"
    [settings]="radio"
    [station]="settings radio"
    [widgets]="station"
    [mainWindow]="widgets station settings radio"
    [bandDialog]="widgets station settings radio"
    [channelDialog]="widgets station settings radio"
    [remote]="station radio"
    [app]="radio ports settings station widgets mainWindow bandDialog channelDialog remote"
)

status=0
files=0
for folder in *; do
    [ -d "$folder" ] || continue
    if [ -z "${allowed[$folder]+set}" ]; then
        echo "layering: src/$folder is no known floor; add it to scripts/layering-check.sh" >&2
        status=1
        continue
    fi
    for file in "$folder"/*.h "$folder"/*.cpp; do
        [ -e "$file" ] || continue
        files=$((files + 1))
        while IFS= read -r included; do
            target=${included%%/*}
            [ "$target" = "$included" ] && continue # a system or Qt header
            [ "$target" = "$folder" ] && continue
            if [[ " ${allowed[$folder]} " != *" $target "* ]]; then
                echo "layering: src/$file includes $included, but $folder may not use $target" >&2
                status=1
            fi
        done < <(sed -n 's/^#include "\(.*\)"/\1/p' "$file")
    done
done
if [ "$status" -eq 0 ]; then
    echo "layering check: $files files, every include points down"
fi
exit "$status"

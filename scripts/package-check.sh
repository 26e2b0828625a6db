#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds ZELVAR as a distribution would (Release, prefix /usr, Debian's
# hardening flags), installs it into a staging folder, checks what an
# installation holds (desktop-file-validate the menu entry, appstreamcli
# validate the AppStream entry, the icons' sizes), starts the installed
# program, then builds the Debian package, shows its contents and
# dependencies, and fails on any lintian error or warning.
#
#   bash scripts/package-check.sh
#
# Run it as root, or as a user who may use sudo: only apt-get runs as root.
# The build folder is build-package/ in the source tree (ZELVAR_PACKAGE_BUILD
# names another); the package is left there.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZELVAR_PACKAGE_BUILD:-$here/build-package}
prefix=/usr
stage=$build/stage

# Building, and the tools the checks use: desktop-file-validate, appstreamcli,
# man, xmllint, dpkg-buildflags, dpkg-shlibdeps and file (for CPack's
# dependency list), the offscreen Qt platform, lintian, and rsvg-convert to
# render the icons again.
bash "$here/scripts/install-packages.sh" run qt6-qpa-plugins desktop-file-utils appstream man-db \
    libxml2-utils dpkg-dev file lintian librsvg2-bin

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
step() {
    echo
    echo "== $*"
}

step "Release build for $prefix in $build, with Debian's build flags"
# All of Debian's hardening, immediate binding (bindnow) too; CMake reads no
# CPPFLAGS, so they go with the compiler's flags. -ffile-prefix-map names the
# folder the flags are asked in: the source tree.
flag() { (cd "$here" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"); }
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_CXX_FLAGS="$(flag CPPFLAGS) $(flag CXXFLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(flag LDFLAGS)" \
    -DCMAKE_MODULE_LINKER_FLAGS="$(flag LDFLAGS)" \
    -DZELVAR_BUILD_TESTS=OFF -DZELVAR_BUILD_BENCH=OFF -DZELVAR_BUILD_FUZZ=OFF
cmake --build "$build"

step "Install into $stage"
rm -rf "$stage"
DESTDIR="$stage" cmake --install "$build"
(cd "$stage" && find . -type f -o -type l | sort)

step "Installed files"
program=$stage$prefix/bin/zelvar
module=$stage$prefix/lib/$(dpkg-architecture -q DEB_HOST_MULTIARCH)/zelvar/zelvar-rigctl.so
manual=$stage$prefix/share/zelvar/manual.html
appId=io.github.zelvar.Zelvar
entry=$stage$prefix/share/applications/$appId.desktop
metainfo=$stage$prefix/share/metainfo/$appId.metainfo.xml
icon=$stage$prefix/share/icons/hicolor/scalable/apps/zelvar.svg
iconSizes=(16 22 24 32 48 64 128 256)
pngs=()
for size in "${iconSizes[@]}"; do
    pngs+=("$stage$prefix/share/icons/hicolor/${size}x$size/apps/zelvar.png")
done
manpage=$stage$prefix/share/man/man1/zelvar.1.gz
copyright=$stage$prefix/share/doc/zelvar/copyright
changelog=$stage$prefix/share/doc/zelvar/changelog.Debian.gz
overrides=$stage$prefix/share/lintian/overrides/zelvar
udevRule=$stage$prefix/lib/udev/rules.d/60-zelvar-ftdi.rules
installed=("$program" "$module" "$manual" "$entry" "$metainfo" "$icon" "${pngs[@]}" "$manpage"
    "$copyright" "$changelog" "$overrides" "$udevRule")
for file in "${installed[@]}"; do
    if [ -f "$file" ]; then
        echo "ok: ${file#"$stage"}"
    else
        fail "not installed: ${file#"$stage"}"
    fi
done
if [ -f "$program" ] && [ ! -x "$program" ]; then
    fail "${program#"$stage"} is not executable"
fi
# The remote control is loaded, not linked: what it needs must be found.
if [ -f "$module" ] && ldd "$module" | grep -q 'not found'; then
    ldd "$module" >&2
    fail "${module#"$stage"} needs a library that is not there"
fi
# Both forms of the manual are made by the build from doc/manual.rst.
if [ -f "$manual" ] && ! cmp -s "$manual" "$build/manual.html"; then
    fail "the installed manual differs from the one built from doc/manual.rst ($build/manual.html)"
fi
if [ -f "$manpage" ] && ! zcat "$manpage" | cmp -s - "$build/zelvar.1"; then
    fail "the installed manual page differs from the one built from doc/manual.rst ($build/zelvar.1)"
fi

step "Desktop entry"
if [ -f "$entry" ]; then
    if desktop-file-validate "$entry"; then
        echo "ok: desktop-file-validate"
    else
        fail "desktop-file-validate refuses the desktop entry"
    fi
    # The menu starts the program by name and shows the icon by name: both
    # must be what the installation puts in place.
    exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    icon_name=$(sed -n 's/^Icon=//p' "$entry")
    if [ "$exec_name" != zelvar ] || [ ! -x "$stage$prefix/bin/$exec_name" ]; then
        fail "Exec=$exec_name is not the installed program"
    fi
    if [ "$icon_name" != zelvar ] || [ ! -f "$stage$prefix/share/icons/hicolor/scalable/apps/$icon_name.svg" ]; then
        fail "Icon=$icon_name is not the installed icon"
    fi
fi

step "Icons"
if [ -f "$icon" ]; then
    if xmllint --noout "$icon"; then
        echo "ok: the icon is well-formed SVG"
    else
        fail "the icon is not well-formed XML"
    fi
fi
# Each PNG of the size its folder names, and what the SVG renders to.
for png in "${pngs[@]}"; do
    if [ -f "$png" ]; then
        size=$(basename "$(dirname "$(dirname "$png")")")
        if file -b "$png" | grep -q "^PNG image data, ${size/x/ x },"; then
            echo "ok: ${png#"$stage"} is a $size PNG"
        else
            fail "${png#"$stage"} is not a $size PNG: $(file -b "$png")"
        fi
    fi
done
bash "$here/scripts/render-icons.sh" --check || fail "the PNG icons are not what the SVG renders to"

step "AppStream entry"
if [ -f "$metainfo" ]; then
    if appstreamcli validate --no-net --explain "$metainfo"; then
        echo "ok: appstreamcli validate"
    else
        fail "appstreamcli validate refuses the AppStream entry"
    fi
    # One application: the entry's id, its launchable and the desktop entry's
    # name; and this version its newest release.
    said() { xmllint --xpath "string($1)" "$metainfo"; }
    if [ "$(said /component/id)" != "$appId" ]; then
        fail "the AppStream id is '$(said /component/id)', not $appId"
    fi
    if [ "$(said '/component/launchable[@type="desktop-id"]')" != "$(basename "$entry")" ]; then
        fail "the AppStream entry does not launch $(basename "$entry")"
    fi
    version=$("$program" --version)
    version=${version#zelvar }
    if [ "$(said '/component/releases/release[1]/@version')" != "$version" ]; then
        fail "the AppStream entry's newest release is not $version"
    fi
    if [ "$(said /component/project_license)" != GPL-3.0-or-later ]; then
        fail "the AppStream entry's project licence is not GPL-3.0-or-later"
    fi
fi

step "Copyright and changelog"
if [ -f "$copyright" ]; then
    if ! head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/'; then
        fail "the copyright file is not in the machine-readable format"
    fi
fi
if [ -f "$changelog" ]; then
    if version=$(zcat "$changelog" | dpkg-parsechangelog -l - -S Version); then
        echo "ok: the changelog's newest entry is $version"
    else
        fail "dpkg-parsechangelog cannot read the changelog"
    fi
fi

step "Manual page"
if [ -f "$manpage" ]; then
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$manpage" 2>&1 >/dev/null) || fail "man -l failed"
    if [ -n "$warnings" ]; then
        echo "$warnings" >&2
        fail "the manual page renders with warnings"
    else
        echo "ok: man -l renders it without warnings"
    fi
    rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$manpage" 2>/dev/null)
    for section in OPTIONS "PORT ACCESS" "SETTINGS FILE" "TRACE FILES" SIGNALS "EXIT STATUS" FILES; do
        if ! grep -qx "$section" <<<"$rendered"; then
            fail "the manual page has no section $section"
        fi
    done
fi

step "The installed program"
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
export QT_QPA_PLATFORM=offscreen QT_QPA_FONTDIR=/usr/share/fonts XDG_CONFIG_HOME=$config
# The help path is compiled in for the prefix; in the staging folder it lies
# below DESTDIR.
help=$("$program" --port=sim --help) || fail "zelvar --port=sim --help failed"
said=$(printf '%s\n' "$help" | tail -n 1)
if [ "$said" = "manual: $prefix/share/zelvar/manual.html" ] && cmp -s "$stage${said#manual: }" "$build/manual.html"; then
    echo "ok: $said"
else
    fail "the installed program's help does not resolve to the installed manual: '$said'"
fi
# The manual page is of this version.
version=$("$program" --version) || fail "zelvar --version failed"
title=$(zcat "$manpage" | sed -n '/^\.TH /p')
if [[ $title != ".TH \"ZELVAR\" 1 "*"\"$version\""* ]]; then
    fail "the manual page's title line does not name $version"
fi
# The program in its build folder shows the manual built beside it.
said=$("$build/zelvar" --help | tail -n 1)
if [ "$said" != "manual: $build/manual.html" ]; then
    fail "the program in its build folder does not use the manual built beside it: '$said'"
fi
# A real run: it must come up, stay up, and end normally on SIGTERM.
log=$config/run.log
"$program" --port=sim >"$log" 2>&1 &
pid=$!
sleep 3
if kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid"
    status=0
    wait "$pid" || status=$?
    if [ "$status" -eq 0 ] && grep -q "zelvar: driving the simulated radio" "$log"; then
        echo "ok: started, drove the simulated radio, ended on SIGTERM with status 0"
    else
        cat "$log" >&2
        fail "the installed program ended with status $status after SIGTERM"
    fi
else
    status=0
    wait "$pid" || status=$?
    cat "$log" >&2
    fail "the installed program did not stay up (status $status)"
fi

step "Debian package"
rm -f "$build"/zelvar_*.deb
(cd "$build" && cpack -G DEB)
debs=("$build"/zelvar_*.deb)
if [ ! -f "${debs[0]}" ]; then
    fail "cpack made no zelvar_*.deb"
else
    deb=${debs[0]}
    echo "$deb"
    dpkg-deb -I "$deb"
    dpkg-deb -c "$deb"
    # The names alone, one a line, without their versions.
    names=$(dpkg-deb -f "$deb" Depends | sed 's/[,|]/\n/g' | sed 's/^ *//; s/[ (].*//')
    for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 qt6-qpa-plugins libieee1284-3 \
        fonts-wine; do
        if ! grep -qx "$package" <<<"$names"; then
            fail "the package does not depend on $package"
        fi
    done
    listing=$(dpkg-deb -c "$deb" | awk '{print $NF}')
    for file in "${installed[@]}"; do
        if ! grep -qx ".${file#"$stage"}" <<<"$listing"; then
            fail "the package lacks ${file#"$stage"}"
        fi
    done
    # The changelog's newest entry is this package's version.
    if [ -f "$changelog" ] && [ "$(dpkg-deb -f "$deb" Version)" != "$(zcat "$changelog" | dpkg-parsechangelog -l - -S Version)" ]; then
        fail "the package's version $(dpkg-deb -f "$deb" Version) is not the changelog's"
    fi
    # No error and no warning; nor the notes of a build without Debian's
    # hardening flags and strip, though lintian counts them as information.
    # Overridden tags (packaging/lintian-overrides, each with its reason)
    # would count if shown, so they are not.
    status=0
    lintian --fail-on error,warning --display-info "$deb" >"$config/lintian.log" 2>&1 || status=$?
    grep -v '^running with root privileges' "$config/lintian.log" || true
    if [ "$status" -ne 0 ]; then
        fail "lintian reports errors or warnings (status $status)"
    elif grep -Eq '^I: [^ ]+ (hardening-no-[a-z-]+|binary-has-unneeded-section) ' "$config/lintian.log"; then
        fail "lintian says the program lacks hardening or is not stripped as Debian strips"
    else
        echo "ok: lintian reports no error and no warning"
    fi
    # Every dependency must be one apt can satisfy here.
    if apt-get install --simulate --no-install-recommends "$deb" >"$config/apt.log" 2>&1; then
        echo "ok: apt-get can install it"
    else
        cat "$config/apt.log" >&2
        fail "apt-get cannot install the package"
    fi
fi

echo
if ((failures > 0)); then
    echo "package check: $failures failure(s)" >&2
    exit 1
fi
echo "package check: all passed"

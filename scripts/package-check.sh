#!/usr/bin/env bash
# Builds ZELVAR as a distribution would (Release, prefix /usr), installs it into
# a staging folder, checks what an installation holds, starts the installed
# program, then builds the Debian package and shows its contents and
# dependencies.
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

# Building, and the tools the checks use: desktop-file-validate, man, xmllint,
# dpkg-shlibdeps and file (for CPack's dependency list), the offscreen Qt platform.
bash "$here/scripts/install-packages.sh" run qt6-qpa-plugins desktop-file-utils man-db \
    libxml2-utils dpkg-dev file

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
step() {
    echo
    echo "== $*"
}

step "Release build for $prefix in $build"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DZELVAR_BUILD_TESTS=OFF -DZELVAR_BUILD_BENCH=OFF -DZELVAR_BUILD_FUZZ=OFF
cmake --build "$build"

step "Install into $stage"
rm -rf "$stage"
DESTDIR="$stage" cmake --install "$build"
(cd "$stage" && find . -type f -o -type l | sort)

step "Installed files"
program=$stage$prefix/bin/zelvar
manual=$stage$prefix/share/zelvar/manual.html
entry=$stage$prefix/share/applications/zelvar.desktop
icon=$stage$prefix/share/icons/hicolor/scalable/apps/zelvar.svg
manpage=$stage$prefix/share/man/man1/zelvar.1.gz
for file in "$program" "$manual" "$entry" "$icon" "$manpage"; do
    if [ -f "$file" ]; then
        echo "ok: ${file#"$stage"}"
    else
        fail "not installed: ${file#"$stage"}"
    fi
done
if [ -f "$program" ] && [ ! -x "$program" ]; then
    fail "${program#"$stage"} is not executable"
fi
if [ -f "$manual" ] && ! cmp -s "$manual" "$here/doc/manual.html"; then
    fail "the installed manual differs from doc/manual.html"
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
if [ -f "$icon" ]; then
    if xmllint --noout "$icon"; then
        echo "ok: the icon is well-formed SVG"
    else
        fail "the icon is not well-formed XML"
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
if [ "$said" = "manual: $prefix/share/zelvar/manual.html" ] && cmp -s "$stage${said#manual: }" "$here/doc/manual.html"; then
    echo "ok: $said"
else
    fail "the installed program's help does not resolve to the installed manual: '$said'"
fi
# The manual page is of this version.
version=$("$program" --version) || fail "zelvar --version failed"
title=$(zcat "$manpage" | sed -n '/^\.TH /p')
if [[ $title != ".TH ZELVAR 1 "*"\"$version\""* ]]; then
    fail "the manual page's title line does not name $version"
fi
# The program in its build folder keeps using the source tree's manual.
said=$("$build/zelvar" --help | tail -n 1)
if [ "$said" != "manual: $here/doc/manual.html" ]; then
    fail "the program in its build folder does not use doc/manual.html: '$said'"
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
    for package in libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins libieee1284-3 fonts-wine; do
        if ! grep -qx "$package" <<<"$names"; then
            fail "the package does not depend on $package"
        fi
    done
    listing=$(dpkg-deb -c "$deb" | awk '{print $NF}')
    for file in "$program" "$manual" "$entry" "$icon" "$manpage"; do
        if ! grep -qx ".${file#"$stage"}" <<<"$listing"; then
            fail "the package lacks ${file#"$stage"}"
        fi
    done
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

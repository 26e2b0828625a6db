# SPDX-License-Identifier: GPL-3.0-or-later
# What an installation holds besides the program and its HTML manual (those
# are installed by src/app): the desktop entry and the AppStream entry, the
# icon, the manual page (made by doc/ from the manual's source), the copyright
# file and the changelog; and the Debian package CPack builds from it all.

# The desktop entry is named by the AppStream id (ZELVAR_APP_ID), so that
# software centres and the desktop know the two as one application; the
# program says the same name to the desktop (src/app/run.cpp).
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${ZELVAR_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${ZELVAR_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon, scalable and as the PNGs scripts/render-icons.sh renders from it
# for the desktops that draw no SVG.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/zelvar.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN ITEMS 16 22 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/${size}x${size}/zelvar.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Manual pages and Debian changelogs are installed compressed, as man-db and
# Debian expect; -n keeps the file's name and time out of the archive, so
# every build gives the same bytes.
find_program(GZIP_PROGRAM gzip REQUIRED)
function(zelvar_add_gzip target source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${source} > ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${source}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()

zelvar_add_gzip(manualPageCompressed ${ZELVAR_MANUAL_PAGE} ${PROJECT_BINARY_DIR}/zelvar.1.gz)
add_dependencies(manualPageCompressed manualPage)
install(FILES ${PROJECT_BINARY_DIR}/zelvar.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The licence in Debian's machine-readable form, and the package's changelog.
zelvar_add_gzip(debianChangelog ${PROJECT_SOURCE_DIR}/packaging/changelog
                ${PROJECT_BINARY_DIR}/changelog.Debian.gz)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The udev rule that gives the FTDI adapters to the user at the machine and to
# the group plugdev, so that the FTDI link needs no root rights.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/60-zelvar-ftdi.rules
        DESTINATION lib/udev/rules.d)

# What lintian is told to let pass, each with its reason.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME zelvar)

# The changelog's newest entry names the package's version: the program's
# version and the Debian revision.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog ZELVAR_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT ZELVAR_CHANGELOG_TOP MATCHES "^zelvar \\(([^)]+)-([^)-]+)\\) ")
  message(FATAL_ERROR "packaging/changelog: the first line is not \"zelvar (VERSION-REVISION) ...\": "
                      "\"${ZELVAR_CHANGELOG_TOP}\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog: its newest entry is for ${CMAKE_MATCH_1}, the program is "
                      "${PROJECT_VERSION}: add an entry for ${PROJECT_VERSION}-1 at its top "
                      "(devscripts: dch -c packaging/changelog -v ${PROJECT_VERSION}-1)")
endif()
set(ZELVAR_DEBIAN_REVISION ${CMAKE_MATCH_2})

# CPack's strip (CPACK_STRIP_FILES, or cmake --install --strip) leaves the
# compiler's .comment and the .note section in the program and its
# remote-control module; Debian removes them too, as dh_strip does. CMP0082:
# this runs after the installs of src/app and src/remote.
if(CMAKE_OBJCOPY)
  foreach(installed IN ITEMS
          "${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:zelvar>"
          "${ZELVAR_MODULE_DIR}/$<TARGET_FILE_NAME:zelvarRigctl>")
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(
          COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${installed}\"
          COMMAND_ERROR_IS_FATAL ANY)
      endif()")
  endforeach()
endif()

# The Debian package. It installs under the same prefix the program was built
# for, so the manual's path compiled into the program is where the package puts
# it: configure with -DCMAKE_INSTALL_PREFIX=/usr for a package of the usual kind.
set(ZELVAR_PACKAGE_CONTACT "ZELVAR maintainers <maintainers@users.noreply.c-seed-95b53a6d.example>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelvar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZELVAR_DEBIAN_REVISION})
set(CPACK_PACKAGE_CONTACT ${ZELVAR_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "control panel for a 27 MHz CB transceiver on the parallel port")
set(CPACK_PACKAGE_DESCRIPTION
    "ZELVAR drives a home-built 27 MHz Citizens Band transceiver whose frequency\n"
    "synthesizer, transmit key and busy line are wired to the PC's parallel port.\n"
    "It tunes a VFO in 5 kHz steps or one of eight memory channels, shows BUSY,\n"
    "scans the band or the channels and keys the transmitter with PUSH TO TALK.\n"
    "The same lines can hang on an FTDI USB adapter in bit-bang mode or on a\n"
    "GPIO chip. Without any of them it drives a simulated radio.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/zelvar/zelvar)
# dpkg-shlibdeps finds the shared libraries the program and its module link
# (Qt 6, libieee1284, the C++ runtime). Added by hand: what is loaded without being
# linked, the Qt platform plugins (only recommended by Qt's GUI library) and
# the fonts the windows are drawn in.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-wine")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "sigrok-cli")

include(CPack)

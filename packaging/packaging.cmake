# What an installation holds besides the program and its HTML manual (those
# are installed by src/app): the desktop entry, the icon and the manual page;
# and the Debian package CPack builds from it all.

install(FILES ${PROJECT_SOURCE_DIR}/packaging/zelvar.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/zelvar.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Manual pages are installed compressed, as man-db and Debian expect; -n keeps
# the file's name and time out of the archive, so every build gives the same bytes.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(ZELVAR_MANPAGE_GZ ${PROJECT_BINARY_DIR}/zelvar.1.gz)
add_custom_command(
  OUTPUT ${ZELVAR_MANPAGE_GZ}
  COMMAND ${GZIP_PROGRAM} -9 -n -c ${PROJECT_SOURCE_DIR}/doc/zelvar.1 > ${ZELVAR_MANPAGE_GZ}
  DEPENDS ${PROJECT_SOURCE_DIR}/doc/zelvar.1
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(manpage ALL DEPENDS ${ZELVAR_MANPAGE_GZ})
install(FILES ${ZELVAR_MANPAGE_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package. It installs under the same prefix the program was built
# for, so the manual's path compiled into the program is where the package puts
# it: configure with -DCMAKE_INSTALL_PREFIX=/usr for a package of the usual kind.
set(ZELVAR_PACKAGE_CONTACT "ZELVAR maintainers <maintainers@users.noreply.c-seed-95b53a6d.example>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelvar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${ZELVAR_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "control panel for a 27 MHz CB transceiver on the parallel port")
set(CPACK_PACKAGE_DESCRIPTION
    "ZELVAR drives a home-built 27 MHz Citizens Band transceiver whose frequency\n"
    "synthesizer, transmit key and busy line are wired to the PC's parallel port.\n"
    "It tunes a VFO in 5 kHz steps or one of eight memory channels, shows BUSY,\n"
    "scans the band or the channels and keys the transmitter with PUSH TO TALK.\n"
    "Without a parallel port it drives a simulated radio.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps finds the shared libraries the program links (Qt 6,
# libieee1284, the C++ runtime). Added by hand: what is loaded without being
# linked, the Qt platform plugins (only recommended by Qt's GUI library) and
# the fonts the windows are drawn in.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-wine")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "sigrok-cli")

include(CPack)

# The Debian package: `cpack -G DEB` in the build folder (or scripts/package) makes
# vorrin3d_<version>_<arch>.deb of everything installed, with its dependencies found by
# dpkg-shlibdeps. Included at the end of the top-level list, once every target exists.

# xdg-open hands About's links to the desktop; the windows ask for a font of this metric.
set(VORRIN_RECOMMENDS "xdg-utils, fonts-liberation")
set(VORRIN_DESCRIPTION "Vorrin 3D turns a flat picture, a line of text in a font of your choice or a
BMP, JPEG or GIF file, into a three-dimensional relief of one coloured block
per pixel. Move, zoom and rotate it with the mouse, colour it, fog it, and save
what you see as a BMP, JPEG or GIF picture.")

# The command-line exporter ships beside the program (its install rule is the program's, in the
# top-level list) with its manual page, which the build writes; Qt's SVG plug-in lets it read SVG pictures.
vorrin_install_gzipped(${VORRIN_EXPORT_MAN_PAGE}
                       ${CMAKE_INSTALL_MANDIR}/man1 vorrin3d-export.1)
string(APPEND VORRIN_RECOMMENDS ", libqt6svg6")
string(APPEND VORRIN_DESCRIPTION "
vorrin3d-export draws the same relief from the command line, without a
display, as still pictures, turntable GIFs and 3D models for printing.")

set(VORRIN_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/vorrin3d)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/copyright DESTINATION ${VORRIN_DOCDIR})
vorrin_install_gzipped(${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog ${VORRIN_DOCDIR} changelog)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorrin3d)
set(CPACK_PACKAGE_VENDOR Qelt)
set(CPACK_PACKAGE_CONTACT "Vorrin 3D developers <vorrin3d@example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL https://vorrin3d.example.org/)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn text or a picture into a 3D relief of coloured blocks")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The entry written at install time must name /usr/bin, not the staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${VORRIN_RECOMMENDS}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${VORRIN_DESCRIPTION}")
include(CPack)

# Installs Vorrin 3D as a desktop program: the help book under share/vorrin3d (where an installed
# program finds it, from its own folder), a menu entry that opens BMP, JPEG and GIF files, icons
# in the hicolor theme, the AppStream metainfo and the manual page.
set(VORRIN_HELP_PARENT ${CMAKE_INSTALL_DATADIR}/vorrin3d)
set(VORRIN_APPSTREAM_ID org.example.vorrin3d)

# Help looks for the book beside the executable's folder when the start folder has none.
file(RELATIVE_PATH VORRIN_HELP_FROM_BINDIR ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/vorrin3d)
target_compile_definitions(vorrin3d_ui PRIVATE VORRIN_HELP_FROM_BINDIR="${VORRIN_HELP_FROM_BINDIR}")

install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/resources/VorrinHelp
        DESTINATION ${VORRIN_HELP_PARENT})

# The entry names the executable by its absolute path, so it is written at install time, when the
# prefix is known (cmake --install --prefix may differ from the configured one).
install(CODE "
  set(VORRIN_INSTALL_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  configure_file(\"${CMAKE_CURRENT_SOURCE_DIR}/resources/vorrin3d.desktop.in\"
                 \"${CMAKE_CURRENT_BINARY_DIR}/vorrin3d.desktop\" @ONLY)
  file(INSTALL \"${CMAKE_CURRENT_BINARY_DIR}/vorrin3d.desktop\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
")

foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/resources/icons/vorrin3d-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME vorrin3d.png)
endforeach()
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/resources/icons/vorrin3d.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/resources/vorrin3d.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo RENAME ${VORRIN_APPSTREAM_ID}.metainfo.xml)

# Manual pages and documents go compressed (gzip -n: the same bytes at every build).
function(vorrin_install_gzipped source destination name)
  install(CODE "
    execute_process(COMMAND gzip -9nc \"${source}\"
                    OUTPUT_FILE \"${CMAKE_CURRENT_BINARY_DIR}/gz/${name}.gz\" COMMAND_ERROR_IS_FATAL ANY)
    file(INSTALL \"${CMAKE_CURRENT_BINARY_DIR}/gz/${name}.gz\"
         DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${destination}\")
  ")
endfunction()
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/gz)
vorrin_install_gzipped(${CMAKE_CURRENT_SOURCE_DIR}/resources/man/vorrin3d.1
                       ${CMAKE_INSTALL_MANDIR}/man1 vorrin3d.1)

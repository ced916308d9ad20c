# Installs Vorrin 3D as a desktop program: the help book under share/vorrin3d, a menu entry that
# starts the program in the folder holding VorrinHelp (where Help looks for its book), and icons
# in the hicolor theme.
set(VORRIN_HELP_PARENT ${CMAKE_INSTALL_DATADIR}/vorrin3d)

install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/resources/VorrinHelp
        DESTINATION ${VORRIN_HELP_PARENT})

# The entry names absolute folders, so it is written at install time, when the prefix is known
# (cmake --install --prefix may differ from the configured one).
install(CODE "
  set(VORRIN_INSTALL_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  set(VORRIN_INSTALL_HELPDIR \"\${CMAKE_INSTALL_PREFIX}/${VORRIN_HELP_PARENT}\")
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

# Installing like a desktop game: the program in bin/ (games/ in the Debian
# package, through CMAKE_INSTALL_BINDIR), its data in share/quillmere/
# (found from the program's own place as ../share/quillmere, so a moved
# prefix works, and /usr/games finds /usr/share/quillmere), a desktop entry,
# the icon the game draws of itself (scalable, and at each size from 16 to
# 512 pixels from the same drawing), AppStream metadata and a manual page.
# The Debian package is built from debian/ with dpkg-buildpackage.
include(GNUInstallDirs)

set(QM_APP_ID io.github.quillmere.quillmere)
set(QM_GENERATED ${CMAKE_BINARY_DIR}/generated)

# The icons, drawn by the game each time it is linked: building the program
# alone (as ./run.sh does) leaves everything `cmake --install` copies.
set(QM_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(QM_ICON_COMMANDS "")
foreach(size ${QM_ICON_SIZES})
  set(icon ${QM_GENERATED}/icons/${size}x${size}/quillmere.png)
  list(APPEND QM_ICON_COMMANDS
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QM_GENERATED}/icons/${size}x${size}
    COMMAND $<TARGET_FILE:quillmere> --write-icon ${icon} --size ${size})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
set(QM_SVG_ICON ${QM_GENERATED}/icons/scalable/quillmere.svg)
add_custom_command(TARGET quillmere POST_BUILD
  ${QM_ICON_COMMANDS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QM_GENERATED}/icons/scalable
  COMMAND $<TARGET_FILE:quillmere> --write-icon ${QM_SVG_ICON}
  COMMENT "Drawing the icons"
  VERBATIM)
install(FILES ${QM_SVG_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

configure_file(${CMAKE_SOURCE_DIR}/packaging/${QM_APP_ID}.metainfo.xml ${QM_GENERATED}/${QM_APP_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/quillmere.6 ${QM_GENERATED}/quillmere.6 @ONLY)

install(TARGETS quillmere RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quillmere)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${QM_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QM_GENERATED}/${QM_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${QM_GENERATED}/quillmere.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

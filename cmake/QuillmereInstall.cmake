# Installing like a desktop game: the program in bin/, its data in
# share/quillmere/ (found from the program's own place, so a moved prefix
# works), a desktop entry, icons the game draws of itself, AppStream
# metadata and a manual page; and a Debian package through CPack.
include(GNUInstallDirs)

set(QM_APP_ID io.github.quillmere.Quillmere)
set(QM_GENERATED ${CMAKE_BINARY_DIR}/generated)

# The icons, drawn by the game at build time.
set(QM_ICON_SIZES 48 128 256)
set(QM_ICON_FILES "")
foreach(size ${QM_ICON_SIZES})
  set(icon ${QM_GENERATED}/icons/${size}x${size}/quillmere.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QM_GENERATED}/icons/${size}x${size}
    COMMAND $<TARGET_FILE:quillmere> --write-icon ${icon} --size ${size}
    DEPENDS quillmere
    COMMENT "Drawing the ${size}px icon")
  list(APPEND QM_ICON_FILES ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(quillmere_icons ALL DEPENDS ${QM_ICON_FILES})

configure_file(${CMAKE_SOURCE_DIR}/packaging/${QM_APP_ID}.metainfo.xml ${QM_GENERATED}/${QM_APP_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/quillmere.6 ${QM_GENERATED}/quillmere.6 @ONLY)

install(TARGETS quillmere RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quillmere)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${QM_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QM_GENERATED}/${QM_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${QM_GENERATED}/quillmere.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# cpack -G DEB in the build folder makes quillmere_<version>_<arch>.deb; the
# runtime libraries' packages are found by dpkg-shlibdeps, the font by name.
set(CPACK_PACKAGE_NAME quillmere)
set(CPACK_PACKAGE_VENDOR "The Quillmere developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Quillmere developers <developers@quillmere.invalid>")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
include(CPack)

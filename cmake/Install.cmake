# Installation: the game, the records server, the desktop entry, the icons and
# the AppStream metadata where the freedesktop specifications put them, and a
# Debian package made by CPack.
include(GNUInstallDirs)

set(MORVASK_APP_ID net.morvask.Morvask)

foreach(program morvask morvask-records)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

install(FILES data/${MORVASK_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/${MORVASK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The generator writes the icon as morvask.png/svg per size; installed under the
# application id so the desktop entry finds it.
file(GLOB icon_dirs LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/resources/icons/hicolor/*)
foreach(dir ${icon_dirs})
  get_filename_component(size ${dir} NAME)
  foreach(ext png svg)
    if(EXISTS ${dir}/apps/morvask.${ext})
      install(FILES ${dir}/apps/morvask.${ext}
              DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps
              RENAME ${MORVASK_APP_ID}.${ext})
    endif()
  endforeach()
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morvask)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Morvask developers <morvask@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Sliding-block puzzle game")
set(CPACK_PACKAGE_DESCRIPTION "Drag ten lettered blocks on a 4 x 5 board and bring the 2 x 2 block out\nthrough the opening in the wall. Ten built-in puzzles, sounds, and a small\nrecords server.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Fonts are not found by shlibdeps: the game looks for these at run time.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-liberation2")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)

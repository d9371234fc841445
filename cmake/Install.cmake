# Installation: the game, the records server and the tool copying its records
# into PostgreSQL, the desktop entry, the icons and the AppStream metadata
# where the freedesktop specifications put them, and a Debian package made by
# CPack.
include(GNUInstallDirs)

set(MORVASK_APP_ID net.morvask.Morvask)

foreach(program morvask morvask-records morvask-records-copy morvask-puzzles)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# The sound module sits where the game looks for it, beside its own bin/.
if(TARGET morvask_audio)
  install(TARGETS morvask_audio LIBRARY DESTINATION lib/morvask)
endif()

install(FILES data/${MORVASK_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# Puzzle packs made by morvask-puzzles, read by the game from here.
install(DIRECTORY data/packs/ DESTINATION ${CMAKE_INSTALL_DATADIR}/morvask/packs FILES_MATCHING PATTERN "*.pack")

# The records site for each user: a systemd user socket on 127.0.0.1:8080 that
# starts morvask-records at the first connection. The socket is enabled for
# every user by its link in sockets.target.wants, as the package installs it.
# The service names the server by its installed path, which is known only at
# install time (cmake --install --prefix, DESTDIR for the package).
# Port and directory come from the records address the game is built with.
set(MORVASK_USER_UNIT_DIR lib/systemd/user)
set(RECORDS_SITE ${MORVASK_RECORDS_SITE_BASE})
set(RECORDS_PORT 80)
if(MORVASK_RECORDS_SITE_BASE MATCHES "^http://[^/]*:([0-9]+)/")
  set(RECORDS_PORT ${CMAKE_MATCH_1})
endif()
string(REGEX REPLACE "^http://[^/]*(/.*)$" "\\1" RECORDS_BASE "${MORVASK_RECORDS_SITE_BASE}")
set(BINDIR "@BINDIR@")
configure_file(data/morvask-records.socket.in ${PROJECT_BINARY_DIR}/units/morvask-records.socket @ONLY)
configure_file(data/morvask-records.service.in ${PROJECT_BINARY_DIR}/units/morvask-records.service.in @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/units/morvask-records.socket DESTINATION ${MORVASK_USER_UNIT_DIR})
install(CODE "
  set(unit_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${MORVASK_USER_UNIT_DIR}\")
  file(READ \"${PROJECT_BINARY_DIR}/units/morvask-records.service.in\" unit)
  string(REPLACE \"@BINDIR@\" \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\" unit \"\${unit}\")
  message(STATUS \"Installing: \${unit_dir}/morvask-records.service\")
  file(WRITE \"\${unit_dir}/morvask-records.service\" \"\${unit}\")
  file(MAKE_DIRECTORY \"\${unit_dir}/sockets.target.wants\")
  file(CREATE_LINK ../morvask-records.socket \"\${unit_dir}/sockets.target.wants/morvask-records.socket\" SYMBOLIC)
")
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
# GIO is loaded when the browser is first needed, so shlibdeps does not see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-liberation2, libglib2.0-0")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)

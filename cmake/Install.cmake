# Installation: the game, the records server, its system units and the tool
# copying its records into PostgreSQL, the desktop
# entry, the icons, the AppStream metadata and the manual pages where
# freedesktop.org and Debian put them. The Debian package
# (debian/) builds and installs through this file.
include(GNUInstallDirs)

set(MORVASK_APP_ID net.morvask.Morvask)
# The Debian package puts the game in games/ and the server in sbin/.
set(MORVASK_GAME_INSTALL_DIR ${CMAKE_INSTALL_BINDIR} CACHE STRING "Folder of the game, under the prefix")
set(MORVASK_SERVER_INSTALL_DIR ${CMAKE_INSTALL_BINDIR} CACHE STRING "Folder of the records server, under the prefix")
set(MORVASK_SYSTEMD_UNIT_DIR lib/systemd/system CACHE STRING
    "Folder of the records server's system units, under the prefix unless absolute")

if(TARGET morvask)
  install(TARGETS morvask RUNTIME DESTINATION ${MORVASK_GAME_INSTALL_DIR})
endif()
if(TARGET morvask-records)
  install(TARGETS morvask-records RUNTIME DESTINATION ${MORVASK_SERVER_INSTALL_DIR})
endif()
if(TARGET morvask-records-copy)
  install(TARGETS morvask-records-copy RUNTIME DESTINATION ${MORVASK_SERVER_INSTALL_DIR})
endif()
if(TARGET morvask-puzzles)
  install(TARGETS morvask-puzzles RUNTIME DESTINATION ${MORVASK_GAME_INSTALL_DIR})
endif()

# The sound module sits where the game looks for it: lib/morvask/ beside the
# game's own folder. It is the game's alone, loaded by path.
if(TARGET morvask_audio)
  install(TARGETS morvask_audio LIBRARY DESTINATION lib/morvask)
endif()

# The translations are built in as well; installed copies take their place,
# so that a translation can be brought up to date without a new build.
foreach(qm ${MORVASK_QM_FILES})
  if(NOT qm MATCHES "_en_XA\\.qm$")
    install(FILES ${qm} DESTINATION ${CMAKE_INSTALL_DATADIR}/morvask/translations)
  endif()
endforeach()

install(FILES data/${MORVASK_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/${MORVASK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/morvask.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES data/morvask-records.8 DESTINATION ${CMAKE_INSTALL_MANDIR}/man8)
install(FILES data/morvask-records-copy.8 DESTINATION ${CMAKE_INSTALL_MANDIR}/man8)
install(FILES data/morvask-puzzles.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# Puzzle packs made by morvask-puzzles, read by the game from here.
install(DIRECTORY data/packs/ DESTINATION ${CMAKE_INSTALL_DATADIR}/morvask/packs FILES_MATCHING PATTERN "*.pack")

# One records site for the machine: a system socket on 127.0.0.1 that starts
# the server, as a user of its own with its own state folder, at the first
# connection. Port and directory come from the records address the game is
# built with. The service names the server by its installed path, which is
# known only at install time (cmake --install --prefix, DESTDIR).
set(RECORDS_SITE ${MORVASK_RECORDS_SITE_BASE})
set(RECORDS_PORT 80)
if(MORVASK_RECORDS_SITE_BASE MATCHES "^http://[^/]*:([0-9]+)/")
  set(RECORDS_PORT ${CMAKE_MATCH_1})
endif()
string(REGEX REPLACE "^http://[^/]*(/.*)$" "\\1" RECORDS_BASE "${MORVASK_RECORDS_SITE_BASE}")
set(SERVERDIR "@SERVERDIR@")
configure_file(data/morvask-records.socket.in ${PROJECT_BINARY_DIR}/units/morvask-records.socket @ONLY)
configure_file(data/morvask-records.service.in ${PROJECT_BINARY_DIR}/units/morvask-records.service.in @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/units/morvask-records.socket DESTINATION ${MORVASK_SYSTEMD_UNIT_DIR})
if(IS_ABSOLUTE "${MORVASK_SYSTEMD_UNIT_DIR}")
  set(unit_dir_code "\$ENV{DESTDIR}${MORVASK_SYSTEMD_UNIT_DIR}")
else()
  set(unit_dir_code "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${MORVASK_SYSTEMD_UNIT_DIR}")
endif()
install(CODE "
  set(unit_dir \"${unit_dir_code}\")
  file(READ \"${PROJECT_BINARY_DIR}/units/morvask-records.service.in\" unit)
  string(REPLACE \"@SERVERDIR@\" \"\${CMAKE_INSTALL_PREFIX}/${MORVASK_SERVER_INSTALL_DIR}\" unit \"\${unit}\")
  message(STATUS \"Installing: \${unit_dir}/morvask-records.service\")
  file(WRITE \"\${unit_dir}/morvask-records.service\" \"\${unit}\")
")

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
# A one-colour outline that the desktop tints to its panel's colours.
install(FILES data/icons/${MORVASK_APP_ID}-symbolic.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/symbolic/apps)

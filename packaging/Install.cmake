# What `ninja install` and each Debian package (component) put where. The programs and their
# read-only data live in /opt/tessaly (root's, nothing in it writable by the service or an
# operator); the settings in /etc/tessaly; the database, the log and the runtime files are
# made by the maintainer scripts and systemd under /var/lib, /var/log and /run, never shipped.
#
#   common   tessaly-common   the paths file, the receipt template (conffile), the sample settings
#   service  tessaly-service  tessaly-service, tessaly-dbinit, the database SQL, the systemd unit
#   receipt  tessaly-receipt  tessaly-receipt (Qt Gui, CUPS)
#   window   tessaly          the window program, its sounds, help, animation, menu entry, icon
#   sim      tessaly-sim      the provider simulator and its sample scenario
set(TESSALY_PROGRAM_DIR opt/tessaly)
set(TESSALY_SHARE_DIR usr/share/tessaly)
set(TESSALY_DEBIAN_DIR ${CMAKE_CURRENT_LIST_DIR}/debian)

# ---- tessaly-common
install(FILES ${CMAKE_CURRENT_LIST_DIR}/tessaly-paths.ini
  DESTINATION ${TESSALY_PROGRAM_DIR} COMPONENT common)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/pRep
  DESTINATION etc/tessaly COMPONENT common)
install(FILES ${CMAKE_SOURCE_DIR}/resources/InitPrg.sample.ini ${CMAKE_CURRENT_LIST_DIR}/settings-merge.awk
  DESTINATION ${TESSALY_SHARE_DIR} COMPONENT common)
install(FILES ${TESSALY_DEBIAN_DIR}/README.Debian
  DESTINATION usr/share/doc/tessaly-common COMPONENT common)

# ---- tessaly-service
install(TARGETS tessaly-service tessaly-dbinit
  RUNTIME DESTINATION ${TESSALY_PROGRAM_DIR} COMPONENT service)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/db
  DESTINATION ${TESSALY_PROGRAM_DIR} COMPONENT service)
install(FILES ${CMAKE_SOURCE_DIR}/resources/tessaly-service.service
  DESTINATION lib/systemd/system COMPONENT service)

# ---- tessaly-receipt
install(TARGETS tessaly-receipt
  RUNTIME DESTINATION ${TESSALY_PROGRAM_DIR} COMPONENT receipt)

# ---- tessaly (the window program)
install(TARGETS Tessaly
  RUNTIME DESTINATION ${TESSALY_PROGRAM_DIR} COMPONENT window)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/pMedia ${CMAKE_SOURCE_DIR}/resources/Help
  DESTINATION ${TESSALY_PROGRAM_DIR} COMPONENT window)
install(FILES ${CMAKE_SOURCE_DIR}/resources/Internet.avi
  DESTINATION ${TESSALY_PROGRAM_DIR} COMPONENT window)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/tessaly.desktop
  DESTINATION usr/share/applications COMPONENT window)
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/connected.png
  DESTINATION usr/share/icons/hicolor/48x48/apps RENAME tessaly.png COMPONENT window)

# ---- tessaly-sim
install(TARGETS tessaly-provider-sim
  RUNTIME DESTINATION ${TESSALY_PROGRAM_DIR} COMPONENT sim)
install(FILES ${CMAKE_SOURCE_DIR}/tools/provider-sim/demo-scenario.json
  DESTINATION ${TESSALY_PROGRAM_DIR} RENAME provider-scenario.sample.json COMPONENT sim)

# ---- every package: its copyright and its changelog (gzip -9n, as Debian Policy asks)
set(TESSALY_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
execute_process(COMMAND gzip -9nc ${TESSALY_DEBIAN_DIR}/changelog
  OUTPUT_FILE ${TESSALY_CHANGELOG_GZ} COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TESSALY_DEBIAN_DIR}/changelog)
foreach(component_package IN ITEMS common:tessaly-common service:tessaly-service
    receipt:tessaly-receipt window:tessaly sim:tessaly-sim)
  string(REPLACE ":" ";" pair ${component_package})
  list(GET pair 0 component)
  list(GET pair 1 package)
  install(FILES ${TESSALY_DEBIAN_DIR}/copyright ${TESSALY_CHANGELOG_GZ}
    DESTINATION usr/share/doc/${package} COMPONENT ${component})
endforeach()

# The Debian package (scripts/package): the program folder under /opt/tessaly, the desktop
# entry and icon, and the systemd unit of tessaly-service. The settings file, the embedded
# database and the log are made by the program and the maintainer scripts, never shipped, so
# an upgrade or a removal leaves them alone; purge removes them (debian/postrm).
set(TESSALY_PROGRAM_DIR opt/tessaly)

install(TARGETS Tessaly tessaly-service tessaly-receipt tessaly-provider-sim tessaly-dbinit
  RUNTIME DESTINATION ${TESSALY_PROGRAM_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/pMedia ${CMAKE_SOURCE_DIR}/resources/pRep
  ${CMAKE_SOURCE_DIR}/resources/Help ${CMAKE_SOURCE_DIR}/resources/db
  DESTINATION ${TESSALY_PROGRAM_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/resources/Internet.avi ${CMAKE_SOURCE_DIR}/resources/InitPrg.sample.ini
  DESTINATION ${TESSALY_PROGRAM_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/tools/provider-sim/demo-scenario.json
  DESTINATION ${TESSALY_PROGRAM_DIR} RENAME provider-scenario.sample.json)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/tessaly.desktop DESTINATION usr/share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/connected.png
  DESTINATION usr/share/icons/hicolor/48x48/apps RENAME tessaly.png)
install(FILES ${CMAKE_SOURCE_DIR}/resources/tessaly-service.service DESTINATION lib/systemd/system)

# `ninja install` and CPack need only the installed targets, not the tests and benchmarks.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessaly)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_PACKAGE_CONTACT "Tessaly maintainers <tessaly@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "SMS gateway of the school administration database")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Sends the messages queued in the school database through the SMS provider's SOAP\n"
  "services, follows their delivery, hands received messages to the database and records\n"
  "the provider credit. Ships the window program, tessaly-service (no window, with a\n"
  "systemd unit; it prints buffet receipts through tessaly-receipt), the provider\n"
  "simulator and tessaly-dbinit under /opt/tessaly.")
string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Linked libraries through dpkg-shlibdeps; what is loaded at run time (the database drivers,
# the SQL Server ODBC driver) named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-odbc, tdsodbc, odbcinst, adduser")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-farsiweb | fonts-noto-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${CMAKE_CURRENT_LIST_DIR}/debian/postinst
  ${CMAKE_CURRENT_LIST_DIR}/debian/prerm
  ${CMAKE_CURRENT_LIST_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

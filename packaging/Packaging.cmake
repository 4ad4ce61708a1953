# The Debian packages (scripts/package): one per install component of packaging/Install.cmake,
# made by CPack's DEB generator. The relations that name the packages' own version are set
# when cpack runs (packaging/PackageRelations.cmake), so `cpack -D
# CPACK_DEBIAN_PACKAGE_RELEASE=2` makes a consistent set with a higher version.
include(${CMAKE_CURRENT_LIST_DIR}/Install.cmake)

# `ninja install` and CPack need only the installed targets, not the tests and benchmarks.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL common service receipt window sim)
set(CPACK_PACKAGE_NAME tessaly)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_PACKAGE_CONTACT "Tessaly maintainers <maintainers@tessaly.example>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackageRelations.cmake)
# Up to this version everything was one package `tessaly`; the split packages take its files
# over (PackageRelations.cmake).
set(TESSALY_SPLIT_VERSION 5.22.0-1)
set(CPACK_TESSALY_SPLIT_VERSION ${TESSALY_SPLIT_VERSION})

set(D ${TESSALY_DEBIAN_DIR})
# Each description: its synopsis, what Tessaly does, then what the package holds.
set(_about [=[Tessaly sends the messages queued in the school administration database
through the SMS provider's SOAP services; follows their delivery, hands
received messages to the database and records the provider credit.]=])
# Linked libraries come from dpkg-shlibdeps; what is only loaded at run time (the Qt database
# drivers, the SQL Server ODBC driver, the X11 platform of the window) is named here.

set(CPACK_DEBIAN_COMMON_PACKAGE_NAME tessaly-common)
set(CPACK_DEBIAN_COMMON_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_COMMON_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_COMMON_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_COMMON_PACKAGE_CONTROL_EXTRA ${D}/tessaly-common/conffiles
  ${D}/tessaly-common/postinst ${D}/tessaly-common/postrm)
set(CPACK_DEBIAN_COMMON_DESCRIPTION "SMS gateway of the school database - common files
${_about}
.
This package holds what every Tessaly program needs: the system account and
group tessaly, the settings in /etc/tessaly (made from a sample on the first
installation), the receipt template and the folders for the database and the
log.")

set(CPACK_DEBIAN_SERVICE_PACKAGE_NAME tessaly-service)
set(CPACK_DEBIAN_SERVICE_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_SERVICE_PACKAGE_CONTROL_EXTRA
  ${D}/tessaly-service/postinst ${D}/tessaly-service/prerm ${D}/tessaly-service/postrm)
set(CPACK_DEBIAN_SERVICE_DESCRIPTION "SMS gateway of the school database - service without a window
${_about}
.
This package holds tessaly-service, the gateway for a server without a
desktop, with its systemd unit, and tessaly-dbinit, which creates an
embedded database. It needs no graphical libraries; receipts are printed by
tessaly-receipt.")

set(CPACK_DEBIAN_RECEIPT_PACKAGE_NAME tessaly-receipt)
set(CPACK_DEBIAN_RECEIPT_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_RECEIPT_PACKAGE_RECOMMENDS "fonts-farsiweb | fonts-noto-core")
set(CPACK_DEBIAN_RECEIPT_DESCRIPTION "SMS gateway of the school database - receipt printing
${_about}
.
This package holds tessaly-receipt, which tessaly-service starts to print a
buffet receipt through CUPS or into a PDF file.")

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME tessaly)
set(CPACK_DEBIAN_WINDOW_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_WINDOW_PACKAGE_RECOMMENDS "xdg-utils, fonts-farsiweb | fonts-noto-core")
set(CPACK_DEBIAN_WINDOW_PACKAGE_SUGGESTS "tessaly-service, tessaly-sim")
set(CPACK_DEBIAN_WINDOW_PACKAGE_CONTROL_EXTRA
  ${D}/tessaly/preinst ${D}/tessaly/postinst ${D}/tessaly/postrm)
set(CPACK_DEBIAN_WINDOW_DESCRIPTION "SMS gateway of the school database - window program
${_about}
.
This package holds the window program Tessaly for an operator's desktop:
a small right-to-left Persian window with a tray icon, its sounds and help
pages, and its menu entry.")

set(CPACK_DEBIAN_SIM_PACKAGE_NAME tessaly-sim)
set(CPACK_DEBIAN_SIM_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_SIM_DESCRIPTION "SMS gateway of the school database - provider simulator
${_about}
.
This package holds tessaly-provider-sim, a sandbox SMS provider on 127.0.0.1
that answers the gateway's calls from a scenario file, with a sample scenario:
a school can try Tessaly before it has a provider account.")

include(CPack)

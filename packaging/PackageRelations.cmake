# Read by cpack for each package it makes (CPACK_PROJECT_CONFIG_FILE), after the command line's
# -D settings: the relations between the packages name the version being made.
set(_version "${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
set(_common "tessaly-common (= ${_version})")
# Up to TESSALY_SPLIT_VERSION one package `tessaly` held every file under /opt/tessaly, the
# unit, the settings and the database: the packages that take its files over replace it, and
# none of them works beside it.
set(_old "tessaly (<< ${CPACK_TESSALY_SPLIT_VERSION})")

set(CPACK_DEBIAN_COMMON_PACKAGE_BREAKS "${_old}")

set(CPACK_DEBIAN_SERVICE_PACKAGE_DEPENDS
  "${_common}, libqt6sql6-sqlite, libqt6sql6-odbc, tdsodbc, odbcinst")
set(CPACK_DEBIAN_SERVICE_PACKAGE_RECOMMENDS "tessaly-receipt (= ${_version})")
set(CPACK_DEBIAN_SERVICE_PACKAGE_SUGGESTS "tessaly-sim")
set(CPACK_DEBIAN_SERVICE_PACKAGE_BREAKS "${_old}")
set(CPACK_DEBIAN_SERVICE_PACKAGE_REPLACES "${_old}")

set(CPACK_DEBIAN_RECEIPT_PACKAGE_BREAKS "${_old}")
set(CPACK_DEBIAN_RECEIPT_PACKAGE_REPLACES "${_old}")

set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS
  "${_common}, libqt6sql6-sqlite, libqt6sql6-odbc, tdsodbc, odbcinst, qt6-qpa-plugins")

set(CPACK_DEBIAN_SIM_PACKAGE_BREAKS "${_old}")
set(CPACK_DEBIAN_SIM_PACKAGE_REPLACES "${_old}")

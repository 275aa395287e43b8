# SPDX-License-Identifier: GPL-3.0-or-later
# The documents of the installation and the Debian package made by CPack (cpack in the build folder).
# The package's dependencies are those of the linked libraries, found by dpkg-shlibdeps (Debian's dpkg-dev).

set(BELBIN_PACKAGE_MAINTAINER "VELT.Belbin developers <velt-belbin@example.org>"
    CACHE STRING "The package's maintainer, as Debian's Maintainer field and changelog name them")
set(BELBIN_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${BELBIN_PACKAGE_NAME})
set(package_files ${PROJECT_SOURCE_DIR}/resources/install)

# The README, the licence files the project has, and Debian's copyright file and changelog.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${package_files}/copyright DESTINATION ${BELBIN_INSTALL_DOCDIR})
# The pictures the README shows, where its links find them.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/screenshots DESTINATION ${BELBIN_INSTALL_DOCDIR}/docs)
foreach(licence IN ITEMS LICENSE LICENSE.md LICENSE.txt COPYING)
    if(EXISTS ${PROJECT_SOURCE_DIR}/${licence})
        install(FILES ${PROJECT_SOURCE_DIR}/${licence} DESTINATION ${BELBIN_INSTALL_DOCDIR})
    endif()
endforeach()
configure_file(${package_files}/changelog.in ${PROJECT_BINARY_DIR}/install/changelog @ONLY)
belbin_gzip(${PROJECT_BINARY_DIR}/install/changelog ${PROJECT_BINARY_DIR}/install/changelog.gz)
add_custom_target(package_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/install/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/install/changelog.gz DESTINATION ${BELBIN_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${BELBIN_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT ${BELBIN_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${BELBIN_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What Qt loads at run time, which dpkg-shlibdeps cannot see: the X11 platform plugin; the SQL driver of the
# journal in a file, without which neither program can open one; and the font that stands in for Arial, in
# which the page is laid out. The driver of a journal on a PostgreSQL server is only recommended: a station
# with its journal in a file needs no server's client library.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6sql6-sqlite, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-psql")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Belbin team-role inventory: testing station and conductor's journal (Russian)
VELT.Belbin holds two programs for the Belbin team-role self-perception
inventory, in Russian.

VELTBelbin, the testing station, administers it to one subject at a time: the
subject distributes ten points over the eight statements of each of seven
topics, and the program shows the eight team-role totals as a bar chart with
descriptions of the roles. Where a journal has been set up, every test is
written to it, sealed, in an SQLite file or on a PostgreSQL server.

VELTJournal, the conductor's program, opens the journal with the conductor's
passphrase: the tests in a window, one test's report as PDF or on paper,
exports to CSV and XLSX, and a team report, from the window or the command
line.")
# Debian wants stripped programs, directories 0755 and control files 0644 whatever the builder's umask.
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

# The Debian package: `cpack -G DEB` in the build folder packs what `cmake --install` lays out under /usr, with the
# program stripped, its dependencies read from the shared libraries it links (dpkg-shlibdeps) and the packages it
# loads at run time (the SQLite and MariaDB drivers of Qt, the fonts, xdg-utils) named here.

set(RS_PACKAGE_REVISION "1" CACHE STRING "Debian revision of the package")
set(RS_PACKAGE_VERSION "${PROJECT_VERSION}-${RS_PACKAGE_REVISION}")
set(CPACK_PACKAGE_NAME ${RS_LAUNCHER_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Orvix Software Inc.")
set(CPACK_PACKAGE_CONTACT "Orvix Software Inc. <support@orvix-software.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reserve studies for homeowner and condominium associations")
# Debian shows the description in lines of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "Reserve Study keeps each association's reserve parameters, components and
expense items per fiscal year, computes a 30-year reserve projection with
funding detail, percent funded and an estimated monthly dues search, and
prints its reports to the screen, a printer, PDF or text files.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.orvix-software.example/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${RS_PACKAGE_REVISION})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-mysql, qt6-qpa-plugins, fonts-liberation2, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)

# A Debian package of what `cmake --install` puts in place:
#   cmake --build build --target package   (or: cd build && cpack -G DEB)

set(CPACK_PACKAGE_NAME korvan2csv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "korvan2csv developers")
# Whoever publishes the package puts their own address here.
set(KORVAN_PACKAGE_CONTACT "korvan2csv developers <korvan2csv@example.org>"
    CACHE STRING "Maintainer of the Debian package: name <address>")
set(CPACK_PACKAGE_CONTACT ${KORVAN_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "export of KORVAN invoices to CSV files")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The windowed program's stand-in for MS Sans Serif, Qt's Polish texts, and the
# ICU the sort loads only when it sorts (so no library dependency shows it).
find_package(ICU REQUIRED COMPONENTS uc)
string(REGEX MATCH "^[0-9]+" icu_major "${ICU_VERSION}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, qt6-translations-l10n, libicu${icu_major}")
set(CPACK_PACKAGE_DESCRIPTION
    "korvan2csv moves invoices out of the DOS invoicing program KORVAN: it reads
the program's invoice data file and writes one line per invoice of a range
of document dates to a CSV file, in Windows-1250 for a spreadsheet in a
Polish locale.

The package holds the windowed program korvan2csv and the command
korvan2csv-cli, which also writes UTF-8, quoted fields and standard output.")

# Debian's policy files, in the package's documentation folder.
configure_file(packaging/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
set(changelog ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog}
    COMMAND ${KORVAN_GZIP} -9 -n -c ${PROJECT_BINARY_DIR}/changelog > ${changelog}
    DEPENDS ${PROJECT_BINARY_DIR}/changelog)
add_custom_target(package_changelog ALL DEPENDS ${changelog})
install(FILES packaging/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(CPack)

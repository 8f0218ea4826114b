# The Windows installer (NSIS, run on the build machine) and a portable .zip
# of the same files, beside the programs:
#   korvan2csv-VERSION-setup.exe, korvan2csv-VERSION-portable.zip
find_program(KORVAN_MAKENSIS makensis)
if(NOT KORVAN_MAKENSIS)
    message(STATUS "makensis not found: no installer")
    return()
endif()

set(KORVAN_SETUP ${PROJECT_BINARY_DIR}/korvan2csv-${PROJECT_VERSION}-setup.exe)
set(KORVAN_PORTABLE ${PROJECT_BINARY_DIR}/korvan2csv-${PROJECT_VERSION}-portable.zip)
set(installer_sources ${PROJECT_SOURCE_DIR}/packaging/windows)
add_custom_command(OUTPUT ${KORVAN_SETUP} ${KORVAN_PORTABLE}
    COMMAND bash ${installer_sources}/make_installer.sh ${PROJECT_BINARY_DIR} ${PROJECT_VERSION}
            ${PROJECT_SOURCE_DIR}/src/gui/resources/korvan2csv.ico ${KORVAN_SETUP} ${KORVAN_PORTABLE}
    DEPENDS korvan2csv korvan2csv-cli windows_runtime $<TARGET_FILE:korvan2csv>
            $<TARGET_FILE:korvan2csv-cli> ${installer_sources}/korvan2csv.nsi
            ${installer_sources}/make_installer.sh
    COMMENT "The installer and the portable .zip")
add_custom_target(installer ALL DEPENDS ${KORVAN_SETUP} ${KORVAN_PORTABLE})

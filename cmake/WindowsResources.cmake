# Gives a Windows program file its version information, its manifest and,
# where given, the program's icon:
#   korvan_windows_resources(TARGET "description" [ICON file.ico])
function(korvan_windows_resources target description)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "ICON" "")
    set(KORVAN_RC_NAME ${target})
    set(KORVAN_RC_DESCRIPTION "${description}")
    set(KORVAN_RC_ICON "")
    if(arg_ICON)
        set(KORVAN_RC_ICON "1 ICON \"${arg_ICON}\"")
    endif()
    set(KORVAN_RC_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.manifest.in
                   ${KORVAN_RC_MANIFEST} @ONLY)
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/version.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
endfunction()

# Man pages are installed compressed, as Debian's tools expect.
find_program(KORVAN_GZIP gzip)

function(korvan_install_man_page page)
    if(NOT KORVAN_GZIP OR WIN32)
        return()
    endif()
    get_filename_component(name ${page} NAME)
    string(REGEX MATCH "[0-9]$" section ${name})
    set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
    add_custom_command(OUTPUT ${compressed}
        COMMAND ${KORVAN_GZIP} -9 -n -c ${CMAKE_CURRENT_SOURCE_DIR}/${page} > ${compressed}
        DEPENDS ${page}
        COMMENT "Compressing ${name}")
    add_custom_target(man_${name} ALL DEPENDS ${compressed})
    install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()

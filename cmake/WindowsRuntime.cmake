# What the windowed program needs beside it on Windows: Qt's DLLs and the
# plugins it loads, the compiler's runtime DLLs that Qt was built against,
# Qt's Polish texts, and a qt.conf that finds them all beside the program.
# They are copied next to the programs in the build tree, so that the tests
# run the program as it is installed, and installed to the same places.
#   korvan_windows_runtime()   after find_package(Qt6 COMPONENTS Widgets)

function(korvan_runtime_dll name out)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        message(FATAL_ERROR "The compiler's ${name} was not found")
    endif()
    set(${out} ${path} PARENT_SCOPE)
endfunction()

function(korvan_windows_runtime)
    set(runtime_dlls)
    foreach(name IN ITEMS libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
        korvan_runtime_dll(${name} path)
        list(APPEND runtime_dlls ${path})
    endforeach()
    find_file(KORVAN_QTBASE_PL qtbase_pl.qm PATHS /usr/share/qt6/translations
              NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)

    set(top ${PROJECT_BINARY_DIR})
    set(copies)
    # destination folder (relative), file
    set(files
        . $<TARGET_FILE:Qt6::Core> . $<TARGET_FILE:Qt6::Gui> . $<TARGET_FILE:Qt6::Widgets>
        plugins/platforms $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>
        plugins/styles $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin>
        translations ${KORVAN_QTBASE_PL}
        . ${PROJECT_SOURCE_DIR}/packaging/windows/qt.conf)
    foreach(dll IN LISTS runtime_dlls)
        list(APPEND files . ${dll})
    endforeach()
    list(LENGTH files count)
    math(EXPR last "${count} - 1")
    set(commands)
    foreach(i RANGE 0 ${last} 2)
        math(EXPR j "${i} + 1")
        list(GET files ${i} folder)
        list(GET files ${j} file)
        list(APPEND commands COMMAND ${CMAKE_COMMAND} -E make_directory ${top}/${folder}
             COMMAND ${CMAKE_COMMAND} -E copy_if_different ${file} ${top}/${folder})
        install(FILES ${file} DESTINATION ${folder})
    endforeach()
    add_custom_target(windows_runtime ALL ${commands}
        COMMENT "Qt's DLLs, plugins and texts beside the programs")
endfunction()

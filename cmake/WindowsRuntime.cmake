# What the windowed program needs beside it on Windows: Qt's DLLs and the
# plugins it loads, the compiler's runtime DLLs that Qt was built against,
# Qt's Polish texts, and a qt.conf that finds them all beside the program.
# They are copied next to the programs in the build tree, so that the tests
# run the program as it is installed, and installed to the same places.
#   korvan_windows_runtime()   after find_package(Qt6 COMPONENTS Widgets)

# Appends to the list VAR the commands that copy FILES into FOLDER, a folder
# relative to the programs in the build tree.
function(korvan_copy_beside_programs var folder)
    set(commands ${${var}} COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/${folder}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ARGN} ${PROJECT_BINARY_DIR}/${folder})
    set(${var} ${commands} PARENT_SCOPE)
endfunction()

# The same, and FILES installed into FOLDER.
function(korvan_ship_beside_programs var folder)
    korvan_copy_beside_programs(${var} ${folder} ${ARGN})
    install(FILES ${ARGN} DESTINATION ${folder})
    set(${var} ${${var}} PARENT_SCOPE)
endfunction()

function(korvan_runtime_dll name out)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        message(FATAL_ERROR "The compiler's ${name} was not found")
    endif()
    set(${out} ${path} PARENT_SCOPE)
endfunction()

function(korvan_source_version package out)
    execute_process(COMMAND dpkg-query -W "-f=\${source:Version}" ${package}
                    OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(REGEX REPLACE "^[0-9]+:" "" version "${version}")
    set(${out} ${version} PARENT_SCOPE)
endfunction()

# The licences of what is shipped with the programs, and where its source is:
# Qt's LGPL asks for both, and the other libraries for their notices.
function(korvan_licence_files out)
    set(folder ${PROJECT_BINARY_DIR}/licence-texts)
    korvan_source_version(libqt6core6 KORVAN_QT_SOURCE_VERSION)
    string(REGEX REPLACE "[+~-].*" "" KORVAN_QT_VERSION "${KORVAN_QT_SOURCE_VERSION}")
    korvan_source_version(libjpeg62-turbo KORVAN_JPEG_SOURCE_VERSION)
    korvan_source_version(gcc-mingw-w64-base KORVAN_GCC_SOURCE_VERSION)
    korvan_source_version(mingw-w64-common KORVAN_MINGW_SOURCE_VERSION)
    korvan_source_version(libxlsxwriter-dev KORVAN_XLSXWRITER_SOURCE_VERSION)
    korvan_source_version(zlib1g-dev KORVAN_ZLIB_SOURCE_VERSION)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/licenses/README.txt.in
                   ${folder}/README.txt @ONLY)
    set(texts
        "/usr/share/common-licenses/LGPL-3=LGPL-3.txt"
        "/usr/share/common-licenses/GPL-3=GPL-3.txt"
        "/usr/share/doc/libqt6core6/copyright=Qt.txt"
        "/usr/share/doc/libjpeg62-turbo/copyright=libjpeg-turbo.txt"
        "/usr/share/doc/gcc-mingw-w64-base/copyright=MinGW-w64-GCC.txt"
        "/usr/share/doc/mingw-w64-common/copyright=MinGW-w64.txt"
        "${KORVAN_WINDOWS_XLSXWRITER}/licenses/libxlsxwriter.txt=libxlsxwriter.txt"
        "/usr/share/common-licenses/MPL-2.0=MPL-2.0.txt"
        "${KORVAN_WINDOWS_XLSXWRITER}/licenses/zlib.txt=zlib.txt")
    set(files ${folder}/README.txt)
    foreach(text IN LISTS texts)
        string(REPLACE "=" ";" parts "${text}")
        list(GET parts 0 source)
        list(GET parts 1 name)
        if(NOT EXISTS ${source})
            message(FATAL_ERROR "No licence text ${source}: tools/deps.sh --windows installs it")
        endif()
        configure_file(${source} ${folder}/${name} COPYONLY)
        list(APPEND files ${folder}/${name})
    endforeach()
    set(${out} ${files} PARENT_SCOPE)
endfunction()

function(korvan_windows_runtime)
    set(beside_program $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
        ${PROJECT_SOURCE_DIR}/packaging/windows/qt.conf)
    foreach(name IN ITEMS libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
        korvan_runtime_dll(${name} path)
        list(APPEND beside_program ${path})
    endforeach()
    find_file(KORVAN_QTBASE_PL qtbase_pl.qm PATHS /usr/share/qt6/translations
              NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)

    set(commands)
    korvan_ship_beside_programs(commands . ${beside_program})
    korvan_ship_beside_programs(commands plugins/platforms $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>)
    korvan_ship_beside_programs(commands plugins/styles $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin>)
    korvan_ship_beside_programs(commands translations ${KORVAN_QTBASE_PL})
    korvan_licence_files(licences)
    korvan_ship_beside_programs(commands licenses ${licences})
    add_custom_target(windows_runtime ALL ${commands}
        COMMENT "Qt's DLLs, plugins and texts beside the programs")
endfunction()

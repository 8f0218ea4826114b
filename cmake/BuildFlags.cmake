# Every target links korvan_build_flags, so the standard, the warnings and the
# sanitizers are set in one place.
add_library(korvan_build_flags INTERFACE)
target_compile_features(korvan_build_flags INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)

target_compile_options(korvan_build_flags INTERFACE -Wall -Wextra -Wpedantic)

# Texts here are Mazovia and Windows-1250 bytes: every conversion between bytes
# and QString has to be spelled out.
target_compile_definitions(korvan_build_flags INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY)

if(KORVAN_FUZZ)
    # Coverage for libFuzzer in every library the targets link.
    target_compile_options(korvan_build_flags INTERFACE -fsanitize=fuzzer-no-link)
endif()

if(KORVAN_SANITIZE OR KORVAN_FUZZ)
    target_compile_options(korvan_build_flags INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(korvan_build_flags INTERFACE -fsanitize=address,undefined)
endif()

if(MINGW)
    # One .exe to copy: the C++ and threads runtimes inside it, no DLL to hunt for.
    # A program that links Qt's DLLs (KORVAN_QT_PROGRAM, which korvan_gui hands
    # on) uses the runtime DLLs that Qt uses, so that one C++ runtime serves both.
    target_link_options(korvan_build_flags INTERFACE
        $<$<NOT:$<BOOL:$<TARGET_PROPERTY:KORVAN_QT_PROGRAM>>>:-static>)
endif()

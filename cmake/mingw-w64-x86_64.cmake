# Windows x64 with Debian's mingw-w64, posix thread model (std::thread and std::mutex need it).
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake [-DRIDGEMAP_WINDOWS_PREFIX=DIR] ...
#
# RIDGEMAP_WINDOWS_PREFIX is where scripts/windows/deps.sh installed Qt, PROJ and the rest; when
# it is not given, the script is asked (`deps.sh --print-prefix`). Test binaries run under wine
# through scripts/windows/wine.sh.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(_ridgemap_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_ridgemap_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_ridgemap_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_ridgemap_triple}-windres)

get_filename_component(_ridgemap_repo "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# try_compile projects read this file again without our cache, so the prefix is handed on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES RIDGEMAP_WINDOWS_PREFIX)
if(NOT RIDGEMAP_WINDOWS_PREFIX AND DEFINED ENV{RIDGEMAP_WINDOWS_PREFIX})
    set(RIDGEMAP_WINDOWS_PREFIX "$ENV{RIDGEMAP_WINDOWS_PREFIX}")
endif()
if(NOT RIDGEMAP_WINDOWS_PREFIX)
    execute_process(
        COMMAND "${_ridgemap_repo}/scripts/windows/deps.sh" --print-prefix
        OUTPUT_VARIABLE RIDGEMAP_WINDOWS_PREFIX
        OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE _ridgemap_rc)
    if(NOT _ridgemap_rc EQUAL 0)
        message(FATAL_ERROR "scripts/windows/deps.sh --print-prefix failed")
    endif()
endif()
set(RIDGEMAP_WINDOWS_PREFIX "${RIDGEMAP_WINDOWS_PREFIX}" CACHE PATH
    "Prefix holding the cross-built Qt, PROJ and libraries")

# Only the prefix and the mingw sysroot are Windows; the build's own programs (moc, uic, rcc)
# come from the host, which Qt's packages find through QT_HOST_PATH.
set(CMAKE_FIND_ROOT_PATH "${RIDGEMAP_WINDOWS_PREFIX}" /usr/${_ridgemap_triple})
list(PREPEND CMAKE_PREFIX_PATH "${RIDGEMAP_WINDOWS_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT QT_HOST_PATH)
    set(QT_HOST_PATH /usr CACHE PATH "Host Qt (Debian's) for moc, uic and rcc")
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")
endif()

set(CMAKE_CROSSCOMPILING_EMULATOR
    "${_ridgemap_repo}/scripts/windows/wine.sh;--ridgemap-prefix=${RIDGEMAP_WINDOWS_PREFIX}")

# Cross build of the Windows edition on Linux with Debian's mingw-w64 (the posix thread model,
# package g++-mingw-w64-x86-64-posix):
#   cmake -B build-win --toolchain cmake/mingw-w64-x86_64.cmake && cmake --build build-win -j2
# gives build-win/en/nuv.exe and build-win/ko/nuv.exe, linked statically so that no DLL has to
# lie beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(NUV_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${NUV_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NUV_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${NUV_MINGW_PREFIX}-windres)

# Libraries and headers come from the cross toolchain only; programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${NUV_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
